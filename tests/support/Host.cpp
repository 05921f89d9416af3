/*
 * Runs the tests with the library attached and gives each fixture a document that can be saved and
 * loaded again. A fixture collects alerts and debugger output in its own lists while it lives, and
 * its destructor checks that no alert is left. `Reload` replaces the segment, so a raw pointer to
 * the earlier one must not be used after it.
 */
#include <support/Host.h>

#include <vexadil/Library.h>

#include <algorithm>
#include <cstdio>

HqxGUID GuidFromName(std::string_view name) {
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3;
    return HqxGUID::FromHalves(0x7E57, hash);
}

// Exceptions of other types pass through to the caller.
std::optional<HqxException> ExceptionOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const HqxException& exception) {
        return exception;
    }
    return std::nullopt;
}

void InFreshProcess(const std::function<void()>& action) {
    const auto runAndExit = [&] {
        action();
        // Failures recorded in the child process do not reach the parent, so they are printed here
        // and turned into exit code 1.
        const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
        for (int i = 0; i < result.total_part_count(); ++i)
            std::cerr << result.GetTestPartResult(i) << '\n';
        std::_Exit(result.Failed());
    };
    // In this style the child runs the test again from its start, including the statements before
    // this call.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runAndExit(), testing::ExitedWithCode(0), "");
}

void EventLog::OnEvent(const YlmEvent* event) {
    heard.push_back(std::to_string(event->Event()) + (event->IsBefore() ? "<" : ">"));
    if (onEvent)
        onEvent(*event);
}

DocumentTest::DocumentTest() {
    Hqx::SetAlertSink([this](const std::wstring& text) { m_alerts.push_back(text); });
    Os::SetDebuggerSink([this](std::string_view text) { debuggerOutput.emplace_back(text); });
}

DocumentTest::~DocumentTest() {
    // Closed while the sinks are still set, so alerts raised by closing are caught too.
    database.CloseSegment(segment);
    Hqx::SetAlertSink({});
    Os::SetDebuggerSink({});
    EXPECT_THAT(m_alerts, testing::IsEmpty());
}

YlmBytes DocumentTest::Reload(const YlmSaveOptions& options) {
    // Copied, because closing destroys the segment that is asked for it.
    const std::wstring name = segment->GetName();
    YlmBytes bytes = Ylm::SaveSegment(*segment, options);
    database.CloseSegment(segment);
    segment = database.CreateSegment(name);
    Ylm::LoadSegment(*segment, bytes);
    return bytes;
}

std::string DocumentTest::LoadFailure(const YlmBytes& bytes) {
    YlmSegment* target = database.CreateSegment(segment->GetName());
    const std::optional<HqxException> failure = ExceptionOf([&] { Ylm::LoadSegment(*target, bytes); });
    EXPECT_TRUE(!failure || target->LiveObjectCount() == 0) << failure->what();
    database.CloseSegment(target);
    return failure ? failure->what() : "";
}

Texts DocumentTest::TokensOf(const YlmRefBase& object) {
    // Objects of one class are stored in their order of creation.
    const YlmMetaType* meta = object.GetTarget()->GetMeta();
    auto earlier = std::ranges::count_if(
        segment->Objects(), [&](const YlmRef<YlmVMeta>& other) { return other < object && other->GetMeta() == meta; });
    for (const YlmDecodedObject& stored : Ylm::DecodeStream(Ylm::SaveSegment(*segment))) {
        // For the third object of its class `earlier` starts at 2, so two matches are passed over
        // and the next is returned. Objects of other classes leave the count alone.
        if (stored.classGuid == meta->GetID() && earlier-- == 0)
            return stored.tokens;
    }
    return {"not stored"};
}

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    // Stays in scope until `RUN_ALL_TESTS` has returned.
    const Os::LibraryScope vexadil(DllMain);
    if (!vexadil.IsAttached()) {
        std::fputs("The library did not attach.\n", stderr);
        return 1;
    }
    return RUN_ALL_TESTS();
}
