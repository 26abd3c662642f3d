#include "persistence/qt/qsettings_key.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <optional>
#include <stdexcept>

#include "persistence/qt/ansi_text.h"

namespace wfold {
namespace {

// True where the store is an INI file, whose reader splits an unquoted value at its commas.
constexpr bool kIniStore =
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    false;
#else
    true;
#endif

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// A value as it stands after "name=" in an INI file, read the way Qt's reader reads a text, except
// that a comma outside quotes is an ordinary character with its blanks around it kept: leading
// blanks dropped, quotes removed (blanks after a closing quote dropped), backslash escapes decoded,
// an unquoted ';' starts a comment, and trailing blanks dropped unless the value was quoted.
QString UnescapeIniValueKeepingCommas(const QString& raw) {
    static const char kCodes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                     {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'},
                                     {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    const auto skipBlanks = [&raw](qsizetype i) {
        while (i < raw.size() && (raw[i] == u' ' || raw[i] == u'\t')) ++i;
        return i;
    };
    QString out;
    qsizetype keep = 0;  // blanks before this length were escaped: they stay
    bool inQuotes = false;
    bool anyQuote = false;
    qsizetype i = skipBlanks(0);
    while (i < raw.size()) {
        const QChar c = raw[i++];
        if (c == u'"') {
            anyQuote = true;
            inQuotes = !inQuotes;
            if (!inQuotes) i = skipBlanks(i);
        } else if (c == u';' && !inQuotes) {
            break;
        } else if (c != u'\\') {
            out += c;
        } else if (i < raw.size()) {
            const QChar e = raw[i++];
            bool known = false;
            for (const auto& code : kCodes) {
                if (e == QLatin1Char(code[0])) {
                    out += QLatin1Char(code[1]);
                    known = true;
                }
            }
            if (!known && e == u'x') {
                char16_t v = 0;
                for (; i < raw.size() && HexDigit(raw[i]) >= 0; ++i) v = static_cast<char16_t>(v * 16 + HexDigit(raw[i]));
                out += QChar(v);
            } else if (!known && e >= u'0' && e <= u'7') {
                char16_t v = static_cast<char16_t>(e.unicode() - u'0');
                for (; i < raw.size() && raw[i] >= u'0' && raw[i] <= u'7'; ++i)
                    v = static_cast<char16_t>(v * 8 + (raw[i].unicode() - u'0'));
                out += QChar(v);
            }  // any other escaped character is dropped
            keep = out.size();
        }
    }
    if (!anyQuote) {
        qsizetype end = out.size();
        while (end > keep && (out[end - 1] == u' ' || out[end - 1] == u'\t')) --end;
        out.truncate(end);
    }
    return out;
}

// The text after "name=" in the [General] part of an INI file, as it stands in the file.
std::optional<QString> RawIniValue(const QString& fileName, const QString& name) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool general = true;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r')) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            general = trimmed.compare(u"[General]", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!general || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || line.left(eq).trimmed() != name) continue;
        return line.mid(eq + 1);
    }
    return std::nullopt;
}

// True when the INI file `fileName` holds the text `value` under `name`, as a reader of its own
// finds it: a copy of the file is read, so that the file Qt keeps open for the key gives no
// stale answer.
bool IniFileHolds(const QString& fileName, const QString& name, const QString& value) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.conf"));
    if (!dir.isValid() || !QFile::copy(fileName, copy)) return false;
    QSettings fresh(copy, QSettings::IniFormat);
    const QVariant stored = fresh.value(name);
    return stored.typeId() == QMetaType::QString && stored.toString() == value;
}

class QSettingsKey : public RegistryKey {
public:
    bool OpenKey(const std::string& path, bool createIfMissing) override {
        settings_.reset();
        const QStringList parts = FromAnsi(path).split(u'\\', Qt::SkipEmptyParts);
        if (parts.size() < 3 || parts[0].compare(u"Software", Qt::CaseInsensitive) != 0) return false;
        auto settings = std::make_unique<QSettings>(parts[1], parts.mid(2).join(u'/'));
        // The key is the user's own: no organisation-wide file, no system-wide one.
        settings->setFallbacksEnabled(false);
        const bool exists = kIniStore ? QFileInfo::exists(settings->fileName()) : !settings->allKeys().isEmpty();
        if (!createIfMissing && !exists) return false;
        // isWritable also creates the missing folders of the file.
        if (settings->status() == QSettings::AccessError || !settings->isWritable()) return false;
        settings_ = std::move(settings);
        return true;
    }

    std::string ReadString(const std::string& valueName) override { return ToAnsi(ReadText(valueName)); }
    std::string ReadFileName(const std::string& valueName) override {
        return ReadText(valueName).toStdString();
    }

    void WriteString(const std::string& valueName, const std::string& text) override {
        WriteText(valueName, FromAnsi(text));
    }
    void WriteFileName(const std::string& valueName, const std::string& utf8) override {
        WriteText(valueName, QString::fromStdString(utf8));
    }

    void CloseKey() override {
        if (!settings_) return;
        std::unique_ptr<QSettings> s = std::move(settings_);
        s->sync();
        if (s->status() == QSettings::AccessError) throw std::runtime_error("could not store the settings");
    }

private:
    QString ReadText(const std::string& valueName) {
        QSettings& s = Open();
        const QString name = FromAnsi(valueName);
        const QVariant value = s.value(name);
        if (!value.isValid()) return {};
        switch (value.typeId()) {
        case QMetaType::QString:
            return value.toString();
        case QMetaType::QStringList:
            if (kIniStore) {
                // An unquoted text with commas, written by hand or by another tool.
                const auto raw = RawIniValue(s.fileName(), name);
                return raw ? UnescapeIniValueKeepingCommas(*raw) : value.toStringList().join(u", ");
            }
            break;
        default:
            break;
        }
        throw std::runtime_error("the value \"" + valueName + "\" is not a string");
    }

    void WriteText(const std::string& valueName, const QString& text) {
        QSettings& s = Open();
        const QString name = FromAnsi(valueName);
        s.setValue(name, text);
        s.sync();
        switch (s.status()) {
            case QSettings::NoError:
                return;
            case QSettings::FormatError:
                // A file that could not be parsed when it was read is no failure of writing; it is
                // written afresh. The status keeps that first error, though, and would hide a later
                // access error: the file itself tells whether the value reached it.
                if (kIniStore && IniFileHolds(s.fileName(), name, text)) return;
                break;
            case QSettings::AccessError:
                break;
        }
        throw std::runtime_error("could not store the value \"" + valueName + "\"");
    }

    QSettings& Open() {
        if (!settings_) throw std::logic_error("the settings key is not open");
        return *settings_;
    }

    std::unique_ptr<QSettings> settings_;
};

}  // namespace

RegistryKeyFactory QSettingsKeyFactory() {
    return [] { return std::unique_ptr<RegistryKey>(new QSettingsKey); };
}

}  // namespace wfold
