/*
 * Checks that the library attaches only with two sound message tables and serves their texts only
 * while attached. The fixture detaches the host's library and points the resource directory at a
 * folder of its own. Each test writes tables there, attaches through a LibraryScope and looks up
 * messages.
 */
#include <support/Host.h>

#include <vexadil/Library.h>

#include <Hqx/Messages.h>

#include <filesystem>
#include <fstream>

namespace {

/// Attaches anew from a folder of its own, while the test host's attachment is suspended.
class Startup : public DocumentTest {
protected:
    Startup() {
        DllMain(nullptr, Os::kProcessDetach, nullptr);
        std::filesystem::create_directories(folder);
        HqxUtil::SetResourceDirectory(folder.wstring());
    }
    ~Startup() override {
        std::filesystem::remove_all(folder);
        // Must come before attaching, because that reads the message tables and the folder is
        // gone.
        HqxUtil::SetResourceDirectory({});
        DllMain(nullptr, Os::kProcessAttach, nullptr);
    }

    // A null text leaves the table missing, even if an earlier case wrote it, while "" makes an
    // empty file.
    void WriteTable(const char* name, const char* text) {
        std::filesystem::remove(folder / name);
        if (text)
            std::ofstream(folder / name) << text;
    }
    static int Entry(void* instance, std::uint32_t reason, void* reserved) {
        return DllMain(instance, reason, reserved);
    }

    const std::filesystem::path folder = testing::TempDir() + "vexadil-" + std::to_string(getpid());
};

TEST_F(Startup, RefusesToAttachWithoutBothMessageTables) {
    const char* const good = "0x60130001 \"a\"";
    // Covers a missing table, an open quote, a number used twice, a byte that is not UTF-8, and an
    // empty table.
    const struct {
        const char *general, *units, *complaint;
    } cases[] = {
        {good, nullptr, "VexadilUnitRes not loaded"},        {nullptr, good, "VexadilRes not loaded"},
        {good, "0x1 \"open", "VexadilUnitRes not loaded"},   {"0x1 \"a\"\n0x1 \"b\"", good, "VexadilRes not loaded"},
        {good, "0x1 \"\xFF\"", "VexadilUnitRes not loaded"}, {"", good, "VexadilRes not loaded"},
    };
    for (const auto& [general, units, complaint] : cases) {
        WriteTable("VexadilRes.dll", general);
        WriteTable("VexadilUnitRes.dll", units);
        debuggerOutput.clear();
        EXPECT_FALSE(Os::LibraryScope(Entry).IsAttached());
        EXPECT_EQ(debuggerOutput, (Texts{"Vexadil.DLL Initializing!\n", complaint, "Vexadil.DLL Terminating!\n"}));
        EXPECT_EQ(Hqx::LoadHqxMessage(0x60130001), L"");
    }
}

TEST_F(Startup, ServesMessagesWhileAttached) {
    WriteTable("VexadilRes.dll", "# note\n0x60130001 \"a \\\"#\xC2\xB0\" # why\r\n0x60350001 \"misplaced\"");
    WriteTable("VexadilUnitRes.dll", "0x60350002 \" \"");
    {
        const Os::LibraryScope library(Entry);
        // This second scope ends with the statement, and the lookups below show that the first
        // still keeps the messages loaded.
        EXPECT_TRUE(Os::LibraryScope(Entry).IsAttached());
        EXPECT_EQ(Hqx::LoadHqxMessage(0x60130001), L"a \"#\u00B0");
        EXPECT_EQ(Hqx::LoadHqxMessage(0x60350001), L"");
        EXPECT_EQ(Hqx::LoadHqxMessage(0x60350002), L" ");
    }
    EXPECT_EQ(Hqx::LoadHqxMessage(0x60350002), L"");
}

} // namespace
