#pragma once

// The host that every test runs in. Its `main` attaches the library.

#include <Hqx/Util.h>
#include <Os/Debugger.h>
#include <Ylm/Meta.h>
#include <Ylm/Notifier.h>
#include <Ylm/Persistence.h>
#include <Ylm/Segment.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

using Texts = std::vector<std::string>;

/// A GUID that follows from the name.
HqxGUID GuidFromName(std::string_view name);

/// Completes `YLM_DECLARE_CLASS` for a concrete test class at revision 0.
#define REGISTER_TEST_CLASS(Class) YLM_REGISTER_CLASS(Class, GuidFromName(#Class), 0, kYlmConcreteClass)

/// The exception that `action` raises, if it does.
std::optional<HqxException> ExceptionOf(const std::function<void()>& action);

/// Runs the test body's `action` in a newly started process, for what a process decides only once.
/// The test fails when an expectation in `action` does.
void InFreshProcess(const std::function<void()>& action);

/// Hears a subject's events and notes each as its number followed by "<" (before) or ">" (after).
class EventLog : public YlmObjectObserver {
public:
    explicit EventLog(YlmSubject subject, std::uint64_t events = kYlmAllEvents, YlmTiming timing = YlmTiming::kBoth) {
        YlmNotifier::NotifyOnEventTo(subject, events, this, timing);
    }
    void OnEvent(const YlmEvent* event) override;

    Texts heard;
    std::function<void(const YlmEvent&)> onEvent;
};

/// A fixture with a database of one segment. An alert that the test does not take fails it.
class DocumentTest : public testing::Test {
protected:
    DocumentTest();
    ~DocumentTest() override;

    template <class T, class... Arguments>
    YlmRef<T> Make(Arguments&&... arguments) {
        return Ylm::New<T>(segment, std::forward<Arguments>(arguments)...);
    }

    /// Saves the segment, destroys it and loads a new one in its place. Returns the stored bytes.
    YlmBytes Reload(const YlmSaveOptions& options = {});
    /// The message of the exception with which loading fails; empty when it does not. Checks that nothing is left.
    std::string LoadFailure(const YlmBytes& bytes);
    /// The fields with which a save would store the object now.
    Texts TokensOf(const YlmRefBase& object);

    /// Clones the object within its segment. Those in `shared` are not cloned along with it.
    template <class T>
    YlmRef<T> CloneOf(const YlmRef<T>& object, const std::vector<YlmRefBase>& shared = {},
                      YlmCloneContext* context = nullptr) {
        YlmCloneCommander commander(context);
        commander.Add(object);
        for (const YlmRefBase& other : shared)
            commander.Map(other, other);
        EXPECT_TRUE(commander.CloneObjects().IsOk());
        return commander.CloneOf(object);
    }

    std::vector<std::wstring> TakeAlerts() { return std::exchange(m_alerts, {}); }

    YlmDatabase database;
    YlmSegment* segment = database.CreateSegment(L"Test");
    Texts debuggerOutput;

private:
    std::vector<std::wstring> m_alerts;
};
