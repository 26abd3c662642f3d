/*
 * Each box method records its arguments first and then takes the next scripted answer, so even an
 * unexpected box leaves its text to inspect. Registry keys hold no values themselves: they work on
 * the one FakeRegistry that made them, so what one key writes another reads. Get ties these fakes
 * into a Platform that points back into the FakePlatform.
 */
#include "tests/ui/fake_platform.h"

#include <QTest>
#include <stdexcept>

namespace wfold::test {

void FakeDialogs::Message(QWidget*, const QString& text) {
    Messages.append(text);
    if (OnMessage) OnMessage(text);
}

QString FakeDialogs::Input(QWidget*, const QString& title, const QString& prompt) {
    InputTitles.append(title);
    InputPrompts.append(prompt);
    if (InputAnswers.isEmpty()) {
        // qFail marks the test failed but returns here, so a fallback answer is still needed
        // before dequeue meets an empty queue.
        QTest::qFail("unexpected input box", __FILE__, __LINE__);
        return {};
    }
    // An answer of 300 characters comes back as its first 255.
    return InputAnswers.dequeue().left(255);
}

ConfirmAnswer FakeDialogs::Confirm(QWidget*, const QString&, const QString& text, int helpContext) {
    ConfirmTexts.append(text);
    ConfirmHelpContexts.append(helpContext);
    if (ConfirmAnswers.isEmpty()) {
        QTest::qFail(qPrintable("unexpected confirmation box: " + text), __FILE__, __LINE__);
        return ConfirmAnswer::No;
    }
    return ConfirmAnswers.dequeue();
}

bool FakeDialogs::RunFileDialog(QWidget*, FileDialogState& state) {
    // Stored as a copy before FileName changes below, so the record keeps the state the caller
    // passed in.
    FileDialogsShown.append(state);
    if (FileAnswers.isEmpty()) {
        QTest::qFail("unexpected file dialog", __FILE__, __LINE__);
        return false;
    }
    auto answer = FileAnswers.dequeue();
    // Cancel leaves the caller's state untouched.
    if (!answer) return false;
    state.FileName = *answer;
    return true;
}

int FakeDialogs::Choose(QWidget*, const QString& text, const QStringList& buttons, int helpContext) {
    ChoiceTexts.append(text);
    ChoiceButtons.append(buttons);
    ChoiceHelpContexts.append(helpContext);
    if (ChoiceAnswers.isEmpty()) {
        QTest::qFail(qPrintable("unexpected question box: " + text), __FILE__, __LINE__);
        // With three buttons this gives index 2, the last one.
        return static_cast<int>(buttons.size()) - 1;  // Cancel
    }
    return ChoiceAnswers.dequeue();
}

namespace {
class FakeKey : public RegistryKey {
public:
    explicit FakeKey(FakeRegistry& r) : r_(r) {}
    bool OpenKey(const std::string&, bool) override {
        r_.Log.append("open");
        return !r_.FailOpen;
    }
    std::string ReadString(const std::string& name) override {
        r_.Log.append(QString::fromStdString("read " + name));
        // Checked before Store, so a name present in both still throws.
        if (r_.NonString.count(name)) throw std::runtime_error("not a string value");
        auto it = r_.Store.find(name);
        return it == r_.Store.end() ? std::string() : it->second;
    }
    void WriteString(const std::string& name, const std::string& text) override {
        r_.Log.append(QString::fromStdString("write " + name));
        if (name == r_.FailWriteOf) throw std::runtime_error("store refused");
        r_.Store[name] = text;
        // A successful write makes the value a string again, so later reads no longer throw.
        r_.NonString.erase(name);
    }
    void CloseKey() override {
        r_.Log.append("close");
        if (r_.FailClose) throw std::runtime_error("close failed");
    }

private:
    FakeRegistry& r_;
};
}  // namespace

RegistryKeyFactory FakeRegistry::Factory() {
    // The factory and its keys refer to this registry, which must outlive them.
    return [this] { return std::unique_ptr<RegistryKey>(new FakeKey(*this)); };
}

Platform FakePlatform::Get() {
    Platform p;
    p.dialogs = &dialogs;
    p.help = &help;
    p.systemInfo = &systemInfo;
    p.urlOpener = &urlOpener;
    p.clock = &clock;
    p.registryKey = registry.Factory();
    // Read at each call, so a test may change AccountName after Get.
    p.accountName = [this] { return AccountName; };
    return p;
}

}  // namespace wfold::test
