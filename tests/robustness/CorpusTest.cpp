/*
 * Runs each stored input file through the fuzz target of its kind; a test passes if the target
 * returns normally for the whole folder.
 */
#include <support/Host.h>

#include <Targets.h>

#include <filesystem>
#include <fstream>

namespace {

/// The corpus holds the fuzzers' seeds and everything that they have found.
void Replay(const std::string& folder, void (*target)(FuzzInput)) {
    Hqx::SetAlertSink([](const std::wstring&) {});
    for (const auto& entry : std::filesystem::directory_iterator(CORPUS + folder)) {
        std::printf("%s\n", entry.path().filename().c_str());
        // Flushed before the target runs, so that after a crash the last name printed is the input
        // that caused it.
        std::fflush(stdout);
        std::ifstream file(entry.path(), std::ios::binary);
        target(YlmBytes(std::istreambuf_iterator<char>(file), {}));
    }
    Hqx::SetAlertSink({});
}

TEST(Corpus, OfTexts) {
    Replay("text", FuzzText);
}

TEST(Corpus, OfDocuments) {
    Replay("document", FuzzDocument);
}

TEST(Corpus, OfCalls) {
    Replay("calls", FuzzCalls);
}

} // namespace
