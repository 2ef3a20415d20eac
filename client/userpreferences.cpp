#include "userpreferences.h"

#include "fileutils.h"
#include "jsonfile.h"
#include "solutionregistry.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace {

QString const questionSplitterKey = QStringLiteral("questionSplitter");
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
        // The fallback of -1 makes anything that is not a number fail the range test below. That
        // test is written as a negation so that NaN fails it too, and the comparison with floor
        // turns away fractions: 120 passes, 120.5 does not.
        double const pixels = size.toDouble(-1);
        if (!(pixels >= 0 && pixels <= maxPaneSize) || pixels != std::floor(pixels))
            return {};
        sizes.append(static_cast<int>(pixels));
    }
    return sizes.at(0) + sizes.at(1) > 0 ? sizes : QList<int>();
}

} // namespace

QString const UserPreferences::fileName = QStringLiteral("Interface.json");

void UserPreferences::read(QString const& userFolder)
{
    *this = UserPreferences();
    folder = userFolder;
    if (folder.isEmpty())
        return;
    QString const path = pathInside(QDir(folder), fileName);
    QJsonObject object;
    if (path.isEmpty() || !readJSON(path, object))
        return;
    questionSplitter = paneSizes(object.value(questionSplitterKey));
}

bool UserPreferences::write() const
{
    if (folder.isEmpty())
        return false;
    QString const path = pathInside(QDir(folder), fileName);
    if (path.isEmpty())
        return false;
    QJsonObject object;
    if (questionSplitter.size() == 2)
        object.insert(questionSplitterKey, QJsonArray { questionSplitter.at(0), questionSplitter.at(1) });
    return writeJSON(path, object);
}

UserPreferences& userPreferences()
{
    // Made at the first call, with defaults and no folder; until a folder is read, write() returns
    // false.
    static UserPreferences instance;
    return instance;
}

void loadUserPreferences()
{
    userPreferences().read(
        SolutionRegistry::userFolder(SolutionRegistry::placeFolder(SolutionRegistry::Local)));
}
