// The settings store over a scripted key: the order of the steps, the three messages, and what
// stays read or written when a step fails part-way.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "persistence/settings_store.h"

namespace wfold {
namespace {

// What the fake key does, and everything that happened to it, in order.
struct KeyScript {
    // Stands in for the stored key. WriteString changes it, so a test can inspect it afterwards or
    // hand it to a second script as the next start's contents.
    std::map<std::string, std::string> values;
    // What OpenKey returns. False is a refusal without an exception, which the store reports with
    // a different message than a throw.
    bool openGives = true;
    bool openThrows = false;
    std::optional<std::string> readThrowsAt;   // the value name whose ReadString throws
    std::optional<std::string> writeThrowsAt;  // the value name whose WriteString throws
    bool closeThrows = false;

    // Lives here rather than in the key, because the entries must outlast the key: its own "free"
    // and any message shown after that still have to be recorded.
    std::vector<std::string> log;
};

// Holds a reference to its script, so the script must outlive the key. Calls are logged before
// they can throw, which is why a failing step still shows up as the last thing tried.
class FakeKey : public RegistryKey {
public:
    explicit FakeKey(KeyScript& s) : s_(s) { s_.log.push_back("create"); }
    // Makes the moment of release visible, so the tests can check that the key is gone before a
    // message appears.
    ~FakeKey() override { s_.log.push_back("free"); }
    bool OpenKey(const std::string& path, bool createIfMissing) override {
        // The suffix records the createIfMissing flag, so comparing with kOpen checks the flag as
        // well as the path.
        s_.log.push_back("open " + path + (createIfMissing ? " create" : ""));
        if (s_.openThrows) throw std::runtime_error("open");
        return s_.openGives;
    }
    std::string ReadString(const std::string& name) override {
        s_.log.push_back("read " + name);
        // An unset optional compares unequal to any string, so nothing throws unless a test names
        // a value.
        if (s_.readThrowsAt == name) throw std::runtime_error("not a string");
        const auto it = s_.values.find(name);
        // A missing name reads as an empty string, the same as a value stored empty.
        return it == s_.values.end() ? "" : it->second;
    }
    void WriteString(const std::string& name, const std::string& text) override {
        s_.log.push_back("write " + name + "=" + text);
        // Throws before the assignment below, so a refused value is in the log but not in the map.
        if (s_.writeThrowsAt == name) throw std::runtime_error("refused");
        s_.values[name] = text;
    }
    void CloseKey() override {
        s_.log.push_back("close");
        if (s_.closeThrows) throw std::runtime_error("close");
    }

private:
    KeyScript& s_;
};

// The expected log entry for opening, shared by the reading and writing tests: both must use this
// path and ask for the key to be created.
const std::string kOpen = "open Software\\Tarnwick\\Wfold 1.0 create";

struct StepRun {
    StoredSettings settings;
    std::vector<std::string> log;  // the key's log with every message shown in its place
};

StoredSettings Defaults() {
    // Path is empty and the two members after it, Target and WindowSize, are left to their own
    // initial values. The space after \xA9 ends the hex escape; a hex digit there would be taken
    // into it.
    return {"Quenby", "quenby@example.org", "Copyright \xA9 2026 Quenby", ""};
}

// Takes the starting settings by value, so ReadSettings fills the run's own copy. The log keeps
// growing in the script, so a script used twice would return the entries of both runs.
StepRun Read(KeyScript& script, StoredSettings start = Defaults()) {
    StepRun run{std::move(start), {}};
    ReadSettings([&] { return std::make_unique<FakeKey>(script); }, run.settings,
                 [&](const std::string& m) { script.log.push_back("message " + m); });
    // Copied after ReadSettings has returned, so the key's release and any message are included.
    run.log = script.log;
    return run;
}

// The settings returned are just the input; what was really stored is in script.values.
StepRun Write(KeyScript& script, const StoredSettings& settings) {
    WriteSettings([&] { return std::make_unique<FakeKey>(script); }, settings,
                  [&](const std::string& m) { script.log.push_back("message " + m); });
    return {settings, script.log};
}

// The order is part of the contract, and the failure test takes prefixes of this list. "Size" is
// the stored name of WindowSize.
const std::vector<std::string> kAllReads = {"read Author", "read Email", "read Copyright", "read Path",
                                            "read Target", "read Size"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SettingsRead, ReadsTheSixValuesInOrderAndIgnoresEmptyOnes) {
    KeyScript script;
    script.values = {{"Author", "Ann"},
                     {"Email", ""},
                     {"Copyright", "(c) Ann"},
                     {"Path", "/home/ann/box.cpt"},
                     {"Target", "lazarus"},
                     {"Size", "700x520"}};
    const StepRun run = Read(script);
    EXPECT_EQ(run.settings.Author, "Ann");
    EXPECT_EQ(run.settings.Email, "quenby@example.org");  // stored empty: the default stays
    EXPECT_EQ(run.settings.Copyright, "(c) Ann");
    EXPECT_EQ(run.settings.Path, "/home/ann/box.cpt");
    EXPECT_EQ(run.settings.Target, "lazarus");
    EXPECT_EQ(run.settings.WindowSize, "700x520");
    // Comparing the whole log also proves that success shows no message and that the key is closed
    // before it is freed.
    EXPECT_EQ(run.log, Concat(Concat({"create", kOpen}, kAllReads), {"close", "free"}));
}

TEST(SettingsRead, AFirstRunKeepsEveryDefault) {
    KeyScript script;
    const StepRun run = Read(script);
    EXPECT_EQ(run.settings.Author, Defaults().Author);
    EXPECT_EQ(run.settings.Email, Defaults().Email);
    EXPECT_EQ(run.settings.Copyright, Defaults().Copyright);
    EXPECT_EQ(run.settings.Path, "");
}

TEST(SettingsRead, AKeyThatCannotBeOpenedReadsNothing) {
    KeyScript script;
    script.openGives = false;
    // A stored author that differs from the default, so a read after the refused open would show
    // in the settings.
    script.values = {{"Author", "Ann"}};
    const StepRun run = Read(script);
    EXPECT_EQ(run.settings.Author, "Quenby");
    // A key that did not open is freed without being closed, and the message comes after that.
    EXPECT_EQ(run.log, (std::vector<std::string>{"create", kOpen, "free",
                                                 "message Problem: could not open the Registry !"}));
}

TEST(SettingsRead, AFailureKeepsWhatWasReadBeforeIt) {
    const std::map<std::string, std::string> stored = {{"Author", "Ann"},
                                                       {"Email", "ann@x.org"},
                                                       {"Copyright", "(c) Ann"},
                                                       {"Path", "/p.cpt"},
                                                       {"Target", "delphi"},
                                                       {"Size", "700x520"}};
    // In reading order; got and defaults below must list their members in the same order, since
    // the three are matched by index.
    const std::vector<std::string> names = {"Author", "Email", "Copyright", "Path", "Target", "Size"};
    for (std::size_t failing = 0; failing < names.size(); ++failing) {
        KeyScript script;
        script.values = stored;
        script.readThrowsAt = names[failing];
        const StepRun run = Read(script);
        const StoredSettings& s = run.settings;
        const std::vector<std::string> got = {s.Author, s.Email, s.Copyright, s.Path, s.Target, s.WindowSize};
        const StoredSettings d = Defaults();
        const std::vector<std::string> defaults = {d.Author, d.Email, d.Copyright, d.Path, d.Target, d.WindowSize};
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(got[i], i < failing ? stored.at(names[i]) : defaults[i])
                << names[failing] << " fails, " << names[i];
        const std::vector<std::string> reads(kAllReads.begin(),
                                             kAllReads.begin() + static_cast<long>(failing) + 1);
        // No "close" entry: after a failed read the key is released without CloseKey being called.
        EXPECT_EQ(run.log, Concat(Concat({"create", kOpen}, reads),
                                  {"free", "message Exception Error: could not read from the Registry !"}));
    }
}

TEST(SettingsRead, FailuresWhileOpeningOrClosingAreReadFailures) {
    KeyScript opening;
    opening.openThrows = true;
    EXPECT_EQ(Read(opening).log,
              (std::vector<std::string>{"create", kOpen, "free",
                                        "message Exception Error: could not read from the Registry !"}));

    KeyScript closing;
    // The values have been read by the time the close fails, so Path keeps its stored text
    // although the failure is reported.
    closing.closeThrows = true;
    closing.values = {{"Path", "/p.cpt"}};
    const StepRun run = Read(closing);
    EXPECT_EQ(run.settings.Path, "/p.cpt");
    EXPECT_EQ(run.log,
              Concat(Concat({"create", kOpen}, kAllReads),
                     {"close", "free", "message Exception Error: could not read from the Registry !"}));

    StoredSettings s = Defaults();
    std::vector<std::string> shown;
    // The factory itself fails, so there is no key to log anything and the messages are collected
    // separately. The return type is spelled out because a body that only throws would be deduced
    // as void.
    ReadSettings([]() -> std::unique_ptr<RegistryKey> { throw std::runtime_error("no store"); }, s,
                 [&](const std::string& m) { shown.push_back(m); });
    EXPECT_EQ(shown, std::vector<std::string>{"Exception Error: could not read from the Registry !"});
    // A factory that returns a null pointer counts as a refused open, not as an exception.
    ReadSettings([] { return std::unique_ptr<RegistryKey>(); }, s,
                 [&](const std::string& m) { shown.push_back(m); });
    EXPECT_EQ(shown.back(), "Problem: could not open the Registry !");
}

TEST(SettingsWrite, WritesTheSixTextsInOrderEmptyOnesIncluded) {
    KeyScript script;
    script.values = {{"Author", "Old"}};
    const StepRun run = Write(script, {"", "e@x", "(c) \xA9", "*.cpt", "lazarus", "700x520"});
    EXPECT_EQ(run.log, (std::vector<std::string>{"create", kOpen, "write Author=", "write Email=e@x",
                                                 "write Copyright=(c) \xA9", "write Path=*.cpt",
                                                 "write Target=lazarus", "write Size=700x520", "close", "free"}));
    // The empty text replaces "Old" instead of leaving it in place.
    EXPECT_EQ(script.values.at("Author"), "");

    // a cleared author is stored empty and the next start keeps the default
    KeyScript next;
    // Only the values carry over; the fresh script starts with an empty log, like a new start of
    // the program.
    next.values = script.values;
    EXPECT_EQ(Read(next).settings.Author, "Quenby");
}

TEST(SettingsWrite, AKeyThatCannotBeOpenedWritesNothing) {
    KeyScript script;
    script.openGives = false;
    const StepRun run = Write(script, Defaults());
    EXPECT_TRUE(script.values.empty());
    EXPECT_EQ(run.log, (std::vector<std::string>{"create", kOpen, "free",
                                                 "message Problem: could not open the Registry !"}));
}

TEST(SettingsWrite, AFailureKeepsWhatWasWrittenBeforeIt) {
    KeyScript script;
    // The third write fails, so two values are stored and Path, Target and Size are never tried.
    script.writeThrowsAt = "Copyright";
    const StepRun run = Write(script, {"Ann", "ann@x.org", "(c) Ann", "/p.cpt"});
    EXPECT_EQ(script.values, (std::map<std::string, std::string>{{"Author", "Ann"}, {"Email", "ann@x.org"}}));
    EXPECT_EQ(run.log,
              (std::vector<std::string>{"create", kOpen, "write Author=Ann", "write Email=ann@x.org",
                                        "write Copyright=(c) Ann", "free",
                                        "message Exception Error: could not write to the Registry !"}));

    KeyScript opening;
    opening.openThrows = true;
    // The same exception from OpenKey gives the writing message here and the reading one in
    // ReadSettings.
    EXPECT_EQ(Write(opening, Defaults()).log.back(),
              "message Exception Error: could not write to the Registry !");

    KeyScript closing;
    closing.closeThrows = true;
    const StepRun closed = Write(closing, {"Ann", "e", "c", "p"});
    // Six because empty texts are stored as well, so the count does not depend on what Target and
    // WindowSize hold.
    EXPECT_EQ(closing.values.size(), 6u);  // every value written before the close failed
    EXPECT_EQ(closed.log.back(), "message Exception Error: could not write to the Registry !");
}

}  // namespace
}  // namespace wfold
