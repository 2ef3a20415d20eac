/*
 * Keeps one learner's interface choices in memory and moves them to and from a JSON object.
 * Reading starts from the defaults and passes each value through its own checker, so a bad value
 * costs only itself. Writing builds the object afresh from the members, so a key unknown here does
 * not survive it. read() must come first, as it sets the folder that write() needs.
 */
#include "userpreferences.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "jsonfile.h"
#include "solutionregistry.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>

namespace {

QString const questionSplitterKey = QStringLiteral("questionSplitter");
QString const textSizeKey = QStringLiteral("textSize");
QString const personalWordsKey = QStringLiteral("personalWords");
int const maxWordLength = 100;
// Far beyond any screen, and small enough that the splitter's sums of sizes cannot overflow.
int const maxPaneSize = 100000;

// Two pane sizes, neither negative nor huge, not both zero; empty otherwise.
QList<int> paneSizes(QJsonValue const& value)
{
    QJsonArray const array = value.toArray();
    if (array.size() != 2)
        return {};
    QList<int> sizes;
    for (QJsonValue const& size : array) {
        // Anything but a number becomes -1 and fails the range check below, so [300, "120"] is
        // refused whole, as is [300, 120.5].
        double const pixels = size.toDouble(-1);
        if (!(pixels >= 0 && pixels <= maxPaneSize) || pixels != std::floor(pixels))
            return {};
        sizes.append(static_cast<int>(pixels));
    }
    return sizes.at(0) + sizes.at(1) > 0 ? sizes : QList<int>();
}

bool isPersonalWord(QString const& word)
{
    if (word.isEmpty() || word.size() > maxWordLength)
        return false;
    // Goes by UTF-16 units: a character stored as a surrogate pair is not printable by halves, so
    // its word is refused.
    for (QChar const c : word)
        if (c.isSpace() || !c.isPrint())
            return false;
    return true;
}

int readTextSize(QJsonValue const& value)
{
    double const percent = value.toDouble(-1);
    bool const inRange = percent >= UserPreferences::minTextSize && percent <= UserPreferences::maxTextSize;
    // 150 is kept; 49, 301, 120.5 and the string "150" all give 100.
    return inRange && percent == std::floor(percent) ? static_cast<int>(percent)
                                                     : UserPreferences::defaultTextSize;
}

QStringList readPersonalWords(QJsonValue const& value)
{
    QStringList words;
    QSet<QString> seen;
    for (QJsonValue const& element : value.toArray()) {
        // Counts the words kept, not the elements seen: refused and repeated ones use up no room.
        if (words.size() == UserPreferences::maxPersonalWords)
            break;
        QString const word = element.toString();
        // The set makes the repeat check quick on a long list, while the list keeps the file's
        // order.
        if (isPersonalWord(word) && !seen.contains(word)) {
            seen.insert(word);
            words.append(word);
        }
    }
    return words;
}

// The object in the folder's preferences file; empty when there is none or it reads as no object.
QJsonObject readPreferencesObject(QString const& folder)
{
    // Generous: a file cut at a cap would lose personal words at the next write.
    QByteArray const bytes = readFileInside(QDir(folder), UserPreferences::fileName, MaxDocumentFileSize);
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

QString const UserPreferences::fileName = QStringLiteral("Interface.json");

void UserPreferences::read(QString const& userFolder)
{
    *this = UserPreferences();
    // Set after the reset, which clears it too; an empty folder leaves the defaults and makes
    // write() return false.
    folder = userFolder;
    if (folder.isEmpty())
        return;
    QJsonObject const object = readPreferencesObject(folder);
    questionSplitter = paneSizes(object.value(questionSplitterKey));
    textSize = readTextSize(object.value(textSizeKey));
    personalWords = readPersonalWords(object.value(personalWordsKey));
}

bool UserPreferences::write() const
{
    if (folder.isEmpty())
        return false;
    QString const path = pathInside(QDir(folder), fileName);
    if (path.isEmpty())
        return false;
    QJsonObject object;
    // An empty list means the divider was never moved, so no key is written.
    if (questionSplitter.size() == 2)
        object.insert(questionSplitterKey, QJsonArray { questionSplitter.at(0), questionSplitter.at(1) });
    // Only what differs from the defaults, as for the divider.
    if (textSize != defaultTextSize)
        object.insert(textSizeKey, textSize);
    if (!personalWords.isEmpty())
        object.insert(personalWordsKey, QJsonArray::fromStringList(personalWords));
    return writeJSON(path, object).ok();
}

bool UserPreferences::addPersonalWord(QString const& word)
{
    if (!isPersonalWord(word))
        return false;
    // A word already present skips the room check but is still written, so a retry can store one
    // whose earlier write failed: it stays in memory even then.
    if (!personalWords.contains(word)) {
        if (!hasRoomForWords())
            return false;
        personalWords.append(word);
    }
    return write();
}

bool UserPreferences::hasRoomForWords() const
{
    return personalWords.size() < maxPersonalWords;
}

UserPreferences& userPreferences()
{
    // Built on the first call and shared by every caller, so references to it stay valid when
    // read() replaces its contents.
    static UserPreferences instance;
    return instance;
}

void loadUserPreferences()
{
    userPreferences().read(
        SolutionRegistry::userFolder(SolutionRegistry::placeFolder(SolutionRegistry::Local)));
}
