/*
 * Joins the learners' work, the text of their answer documents and the stored reviews into the
 * items a review view shows. Static functions read from disk into a Load value and take puts it
 * into the board, so blocking calls and worker threads share the same reading code. Items are
 * built from m_table, the answer cache m_read and the entry index m_entryIndexes. A changed review
 * goes into m_store and then through saveStore, which saves it and rebuilds the index. Since a
 * sending may end during a save, m_saving, m_unsaved and m_reloadAfterSave decide when the store
 * is read again.
 */
#include "reviewboard.h"

#include "group.h"
#include "htmltext.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString const settingsUnreadable = QStringLiteral("Файл настроек «%1» не читается.");
QString const noSectionsFolder = QStringLiteral("В файле настроек «%1» не указана папка разделов.");
// Path and reason must be filled by one call of arg with two arguments: chained calls would
// replace a "%2" that happens to stand in the path.
QString const storeUnreadable = QStringLiteral("%1: %2");
QString const noFolder = QStringLiteral("Папки «%1» нет.");

// Key of m_read. It holds no folder and no document hash, so a cached answer fits only the table
// it was read from.
QString readKey(QString const& userName, QUuid const& sectionId, QUuid const& caseId)
{
    return userName + QLatin1Char('\n') + sectionId.toString() + QLatin1Char('\n') + caseId.toString();
}

// Words as a reader counts them: runs of letters or digits, with what joins them ("из-за").
int wordsIn(QString const& text)
{
    // For "из-за" the hyphen is neither a letter nor a space, so inWord stays true and the count
    // is 1. In "a - b" the spaces end the first word and the hyphen starts none, which gives 2.
    // "a,b" without a space counts as 1.
    int words = 0;
    bool inWord = false;
    for (QChar const c : text) {
        bool const part = c.isLetterOrNumber();
        if (part && !inWord)
            ++words;
        if (part)
            inWord = true;
        else if (c.isSpace())
            inWord = false;
    }
    return words;
}

QString systemUserName()
{
    // Windows sets USERNAME, Unix systems usually USER. When neither is set the name is empty.
    QString const name = qEnvironmentVariable("USERNAME");
    return name.isEmpty() ? qEnvironmentVariable("USER") : name;
}

// Key of m_entryIndexes. The document's hash is part of it, so a review written for an earlier
// text of the same answer is not found for the present one.
QString entryKey(QString const& userName, QUuid const& sectionId, AnswerIdentity const& answer)
{
    return readKey(userName, sectionId, answer.caseId) + QLatin1Char('\n') + answer.documentSha256;
}

bool lessByName(ReviewItem const& a, ReviewItem const& b)
{
    return a.userName.localeAwareCompare(b.userName) < 0;
}

} // namespace

ReviewBoard::ReviewBoard(QObject* parent)
    : QObject(parent)
    , m_reviewerName(systemUserName())
{
    // Lets the sending's result be passed through queued signal connections, which copy their
    // arguments by registered type.
    qRegisterMetaType<ReviewSending>();
}

ReviewBoard::~ReviewBoard()
{
    // A sending held up by a hanging share ends on its own: it holds copies only, and its thread
    // goes once it has finished.
    if (m_sending != nullptr)
        disconnect(m_sending, nullptr, this, nullptr);
}

// Reads everything a training needs without touching a board, so it may run on any thread. The
// first failure that makes going on pointless returns at once with the problem set; the settings
// must come first because they name the other folders.
ReviewBoard::Load ReviewBoard::loadTraining(QString const& settingsPath, int firstSection, int firstCase)
{
    Load load;
    load.kind = Load::OpenTraining;
    QFileInfo const file(settingsPath);
    Training& training = load.training;
    training.folder = file.absolutePath();
    training.settingsPath = file.absoluteFilePath();
    training.settings = TrainingSettings(training.settingsPath);
    // The solutions folder may lie on a share that hangs: it is looked at when read.
    if (!training.settings.readWithoutFolderCheck()) {
        load.problem = settingsUnreadable.arg(QDir::toNativeSeparators(training.settingsPath));
        return load;
    }
    if (training.settings.sectionsPath.isEmpty()) {
        load.problem = noSectionsFolder.arg(QDir::toNativeSeparators(training.settingsPath));
        return load;
    }
    load.store = ReviewStore(ReviewStore::defaultFolder(training.folder));
    QString storeProblem;
    bool storeRead = false;
    // The store and the learners' work are read side by side: each may be hundreds of records.
    ReviewStore& store = load.store;
    // The thread writes to three locals by reference, so there must be no return between its start
    // and the wait below. Until then this function must leave store, storeProblem and storeRead
    // alone.
    std::unique_ptr<QThread> const storeReader(
        QThread::create([&store, &storeProblem, &storeRead]() { storeRead = store.load(storeProblem); }));
    storeReader->start();
    load.sections = Section::findAll(training.sectionsFolder());
    QString const groupsFile = training.groupsFile();
    // A groups file is optional: without one the learners belong to no group and the training
    // still opens.
    load.groups = groupsFile.isEmpty() ? QList<Group>() : Group::load(groupsFile);
    load.table = tableOf(training, QStringList());
    load.read = readFirstView(load.table, load.sections, firstSection, firstCase);
    // Only after this wait may the store's result be looked at.
    storeReader->wait();
    // With a problem set, take drops the whole load, including the sections and answers that were
    // read well.
    if (!storeRead)
        load.problem = storeUnreadable.arg(QDir::toNativeSeparators(store.filePath()), storeProblem);
    return load;
}

// Builds the table anew from the shared folder and the full list of collected folders, so the
// caller passes the old folders together with the new one.
ReviewBoard::Load ReviewBoard::loadCollected(Training const& training, QList<Section> const& sections,
    QStringList const& collectedFolders, int firstSection, int firstCase)
{
    Load load;
    load.kind = Load::AddCollected;
    load.collectedFolders = collectedFolders;
    load.table = tableOf(training, collectedFolders);
    load.read = readFirstView(load.table, sections, firstSection, firstCase);
    return load;
}

// A folder that does not exist is reported here, before the store is asked to read from it.
ReviewBoard::Load ReviewBoard::loadStore(QString const& folder)
{
    Load load;
    load.kind = Load::OtherStore;
    if (!QFileInfo(folder).isDir()) {
        load.problem = noFolder.arg(QDir::toNativeSeparators(folder));
        return load;
    }
    load.store = ReviewStore(QFileInfo(folder).absoluteFilePath());
    QString storeProblem;
    if (!load.store.load(storeProblem))
        load.problem = storeUnreadable.arg(QDir::toNativeSeparators(load.store.filePath()), storeProblem);
    return load;
}

// The one place where a load enters the board; it must run on the board's thread. Each kind
// replaces just its own parts: adding a collected folder keeps the store with its unsaved changes,
// and another store keeps the table and the read answers.
void ReviewBoard::take(Load const& load)
{
    // After a failed loading the board stays exactly as it was, so the previous training or store
    // can be used further.
    if (!load.problem.isNull())
        return;
    if (load.kind == Load::Answers) {
        // Answers of a view are added to the cache, while the other kinds that bring answers
        // replace it.
        for (auto it = load.read.cbegin(); it != load.read.cend(); ++it)
            m_read.insert(it.key(), it.value());
        return;
    }
    if (load.kind == Load::OpenTraining) {
        m_training = load.training;
        m_sections = load.sections;
        m_groupNames.clear();
        m_groupsOfUser.clear();
        // Turns the list of groups around, from group to learners into learner to groups. A
        // learner named in two groups gets both names, in the order of the list.
        for (Group const& group : load.groups) {
            m_groupNames.append(group.name);
            for (QString const& userName : group.userNames)
                m_groupsOfUser[userName].append(group.name);
        }
    }
    if (load.kind != Load::AddCollected) {
        m_store = load.store;
        // The new store has just been read from disk, so nothing in it waits for a save.
        m_unsaved = false;
        indexStore();
    }
    // The cache is replaced along with the table: under the same key a new table may lead to
    // another document.
    if (load.kind != Load::OtherStore) {
        m_collectedFolders = load.collectedFolders;
        m_table = load.table;
        m_read = load.read;
    }
}

// Reads on the caller's thread and returns when done. The two zeros have the first case of the
// first section read along.
bool ReviewBoard::open(QString const& settingsPath, QString& problem)
{
    Load const load = loadTraining(settingsPath, 0, 0);
    problem = load.problem;
    take(load);
    return load.problem.isNull();
}

// The indexes -1 lie outside the sections, so no answers are read ahead here; views read them when
// they need them.
void ReviewBoard::addCollectedFolder(QString const& folder)
{
    take(loadCollected(m_training, m_sections,
        m_collectedFolders + QStringList { QFileInfo(folder).absoluteFilePath() }, -1, -1));
}

bool ReviewBoard::useStoreFolder(QString const& folder, QString& problem)
{
    Load const load = loadStore(folder);
    problem = load.problem;
    take(load);
    return load.problem.isNull();
}

namespace {
// Shared by all boards and atomic, because the starting thread raises it and the worker thread
// lowers it.
QAtomicInt loadingsRunning;
} // namespace

int ReviewBoard::runningLoadings()
{
    return loadingsRunning.loadAcquire();
}

// Runs `load` on a new thread and hands its result to the board. The function must own what it
// uses, as the lambdas below do by capturing copies, since the board may change or go while it
// runs.
bool ReviewBoard::startLoading(std::function<Load()> load)
{
    if (m_loading)
        return false;
    m_loading = true;
    // The thread reads into its own value; the board, on its own thread, takes it when it ends.
    // A board gone meanwhile takes nothing: the connection goes with it.
    auto result = std::make_shared<Load>();
    // Counted before the thread exists, so a started loading is never missed. The thread itself
    // counts down, which works without the board too.
    loadingsRunning.ref();
    QThread* const thread = QThread::create([load, result]() {
        *result = load();
        loadingsRunning.deref();
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // With the board as context the lambda runs on the board's thread, after the worker has
    // written the result. The shared pointer keeps the value alive until both sides are done with
    // it.
    connect(thread, &QThread::finished, this, [this, result]() {
        // Cleared before the signal, so that a slot of loadingFinished may start the next loading.
        // The data is taken before the signal as well, so the slot sees it.
        m_loading = false;
        take(*result);
        emit loadingFinished(result->problem);
    });
    thread->start();
    return true;
}

bool ReviewBoard::startOpening(QString const& settingsPath, int firstSection, int firstCase)
{
    return startLoading([settingsPath, firstSection, firstCase]() {
        return loadTraining(settingsPath, firstSection, firstCase);
    });
}

bool ReviewBoard::startAddingCollectedFolder(QString const& folder, int firstSection, int firstCase)
{
    // The longer list is only a copy; m_collectedFolders changes when the load is taken. The
    // thread gets copies of the training and sections for the same reason.
    QStringList const folders = m_collectedFolders + QStringList { QFileInfo(folder).absoluteFilePath() };
    Training const training = m_training;
    QList<Section> const sections = m_sections;
    return startLoading([training, sections, folders, firstSection, firstCase]() {
        return loadCollected(training, sections, folders, firstSection, firstCase);
    });
}

// With an empty `userName` it goes over the learners for one case; with a name it goes over that
// learner's cases and ignores `caseIndex`. The works are returned as copies, because the reading
// thread must not point into a table that the board may replace.
QList<QPair<LearnerWork, QUuid>> ReviewBoard::unreadOfView(
    int sectionIndex, int caseIndex, QString const& userName) const
{
    QList<QPair<LearnerWork, QUuid>> unread;
    if (sectionIndex < 0 || sectionIndex >= m_sections.size())
        return unread;
    Section const& section = m_sections.at(sectionIndex);
    auto const note = [this, &unread](LearnerWork const& work, QUuid const& caseId) {
        // An answer whose document did not read is in the cache too, with an invalid identity, so
        // it is not asked for again.
        if (work.answerTo(caseId).isFinal()
            && !m_read.contains(readKey(work.userName, work.sectionId, caseId)))
            unread.append(qMakePair(work, caseId));
    };
    if (userName.isEmpty()) {
        if (caseIndex < 0 || caseIndex >= section.cases.size())
            return unread;
        for (LearnerWork const& work : m_table.works())
            if (work.sectionId == section.id)
                note(work, section.cases.at(caseIndex).id);
    } else if (LearnerWork const* const work = m_table.find(userName, section.id)) {
        for (Case const& c : section.cases)
            note(*work, c.id);
    }
    return unread;
}

// A view of a learner may span several cases, so the pairs are read one by one with readOne
// instead of readAll, which takes a single case.
bool ReviewBoard::startReadingView(int sectionIndex, int caseIndex, QString const& userName)
{
    QList<QPair<LearnerWork, QUuid>> const unread = unreadOfView(sectionIndex, caseIndex, userName);
    if (unread.isEmpty())
        return false;
    return startLoading([unread]() {
        Load load;
        load.kind = Load::Answers;
        for (auto const& one : unread)
            load.read.insert(
                readKey(one.first.userName, one.first.sectionId, one.second), readOne(one.first, one.second));
        return load;
    });
}

bool ReviewBoard::startUsingStoreFolder(QString const& folder)
{
    return startLoading([folder]() { return loadStore(folder); });
}

// The index holds positions in the store's entry list, which any change of the list can shift, so
// it is built anew instead of patched. One key can have several positions: a review and the
// conflict entry kept beside it.
void ReviewBoard::indexStore()
{
    m_entryIndexes.clear();
    QList<ReviewEntry> const& entries = m_store.entries();
    for (int i = 0; i < entries.size(); ++i) {
        ReviewEntry const& entry = entries.at(i);
        m_entryIndexes[entryKey(entry.userName, entry.sectionId, entry.review.answer)].append(i);
    }
}

ProgressTable ReviewBoard::tableOf(Training const& training, QStringList const& collectedFolders)
{
    ProgressTable table;
    QString const shared = training.solutionsFolder();
    // A shared folder that is unset or cannot be reached is passed over, and the collected folders
    // are still used.
    if (!shared.isEmpty() && QFileInfo(shared).isDir())
        table.addFolder(shared);
    for (QString const& folder : collectedFolders)
        table.addFolder(folder);
    return table;
}

ReviewBoard::ReadAnswer ReviewBoard::readOne(LearnerWork const& work, QUuid const& caseId)
{
    ReadAnswer read;
    QByteArray bytes;
    // identityOf also fills `bytes` and the time. The text below is taken from those bytes, so the
    // document need not be read a second time.
    read.answer = identityOf(QDir(work.documentFolder(caseId)), work.answerTo(caseId), bytes, read.enteredAt);
    if (read.answer.isValid()) {
        read.text = plainTextOfHtml(decodeHtml(bytes));
        read.wordCount = wordsIn(read.text);
    }
    return read;
}

QHash<QString, ReviewBoard::ReadAnswer> ReviewBoard::readAll(
    QList<LearnerWork const*> const& works, QUuid const& caseId)
{
    // Hashing the documents and taking their text out is most of opening a view of hundreds of
    // answers: a share of them goes to each of a few threads, each writing only its own places.
    int const threads = works.size() < 64 ? 1 : std::min(8, std::max(1, QThread::idealThreadCount()));
    // Sized in full before any thread starts: the threads write to different elements, and the
    // vector must not move them meanwhile.
    std::vector<ReadAnswer> read(size_t(works.size()));
    // Thread number `first` takes each `threads`-th work. With 100 works and 4 threads, thread 1
    // reads 1, 5, 9 up to 97. With 10 works there is one thread, the step is 1 and the caller
    // reads them all.
    auto const readShare = [&works, &read, &caseId, threads](int first) {
        for (int i = first; i < works.size(); i += threads)
            read[size_t(i)] = readOne(*works.at(i), caseId);
    };
    std::vector<std::unique_ptr<QThread>> helpers;
    for (int t = 1; t < threads; ++t) {
        helpers.emplace_back(QThread::create(readShare, t));
        helpers.back()->start();
    }
    // The calling thread does share 0 itself, which is why the helpers start at 1.
    readShare(0);
    // The helpers use locals by reference, and destroying a QThread that still runs ends the
    // program, so all are waited for.
    for (auto const& helper : helpers)
        helper->wait();
    // Filled by one thread after the others are done, as a QHash must not be written from several
    // at once.
    QHash<QString, ReadAnswer> byKey;
    for (int i = 0; i < works.size(); ++i)
        byKey.insert(readKey(works.at(i)->userName, works.at(i)->sectionId, caseId), read[size_t(i)]);
    return byKey;
}

QHash<QString, ReviewBoard::ReadAnswer> ReviewBoard::readFirstView(
    ProgressTable const& table, QList<Section> const& sections, int sectionIndex, int caseIndex)
{
    // Indexes that fit no case, such as -1 or those of an empty section list, give an empty result
    // and no error.
    if (sectionIndex < 0 || sectionIndex >= sections.size() || caseIndex < 0
        || caseIndex >= sections.at(sectionIndex).cases.size())
        return {};
    Section const& section = sections.at(sectionIndex);
    QUuid const caseId = section.cases.at(caseIndex).id;
    QList<LearnerWork const*> works;
    for (LearnerWork const& work : table.works())
        if (work.sectionId == section.id && work.answerTo(caseId).isFinal())
            works.append(&work);
    return readAll(works, caseId);
}

// Fills the cache for many learners at once, so that readAll can spread the reading over threads.
void ReviewBoard::readAnswers(QList<LearnerWork const*> const& works, QUuid const& caseId)
{
    QList<LearnerWork const*> unread;
    for (LearnerWork const* work : works)
        if (work->answerTo(caseId).isFinal()
            && !m_read.contains(readKey(work->userName, work->sectionId, caseId)))
            unread.append(work);
    QHash<QString, ReadAnswer> const read = readAll(unread, caseId);
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        m_read.insert(it.key(), it.value());
}

// The reference points into m_read, so use it before anything else is put into the cache. A
// document that failed to read is cached as such and is not tried again until take replaces the
// cache or its entry.
ReviewBoard::ReadAnswer const& ReviewBoard::readAnswer(LearnerWork const& work, QUuid const& caseId)
{
    QString const key = readKey(work.userName, work.sectionId, caseId);
    auto found = m_read.constFind(key);
    if (found != m_read.constEnd())
        return *found;
    return *m_read.insert(key, readOne(work, caseId));
}

// Both indexes must be in range. An answer that is not entered or not readable gives an item with
// an invalid `answer`, which byCase and byLearner test for.
ReviewItem ReviewBoard::itemFor(LearnerWork const& work, int sectionIndex, int caseIndex)
{
    Section const& section = m_sections.at(sectionIndex);
    Case const& c = section.cases.at(caseIndex);
    ReviewItem item;
    if (!work.answerTo(c.id).isFinal())
        return item;
    ReadAnswer const& read = readAnswer(work, c.id);
    if (!read.answer.isValid())
        return item;
    item.userName = work.userName;
    item.groups = m_groupsOfUser.value(work.userName);
    item.sectionIndex = sectionIndex;
    item.caseIndex = caseIndex;
    item.sectionId = section.id;
    item.caseId = c.id;
    item.answer = read.answer;
    item.enteredAt = read.enteredAt;
    item.wordCount = read.wordCount;
    item.text = read.text;
    // Comes last because it finds the review by the learner, section and answer set above.
    fillReview(item);
    return item;
}

// Resets the review fields first, so an item whose review has gone from the store does not keep
// the old one. The conflict texts are not reset and count only while hasConflict is true.
void ReviewBoard::fillReview(ReviewItem& item) const
{
    item.reviewed = false;
    item.verdict = Verdict::None;
    item.comment.clear();
    item.reviewerName.clear();
    item.sent = false;
    item.hasConflict = false;
    QList<ReviewEntry> const& entries = m_store.entries();
    for (int index : m_entryIndexes.value(entryKey(item.userName, item.sectionId, item.answer))) {
        ReviewEntry const& entry = entries.at(index);
        if (!entry.isAbout(item.userName, item.sectionId, item.answer))
            continue;
        // A review and its conflict entry have the same key and fill separate fields, so their
        // order in the store does not matter.
        if (entry.conflict) {
            item.hasConflict = true;
            item.conflictVerdict = entry.review.verdict;
            item.conflictComment = entry.review.comment;
            item.conflictReviewerName = entry.review.reviewerName;
        } else {
            // A blank entry counts as no review, though it is in the store.
            item.reviewed = !entry.isBlank();
            item.verdict = entry.review.verdict;
            item.comment = entry.review.comment;
            item.reviewerName = entry.review.reviewerName;
            // A review changed after it was sent shows as unsent until the next sending.
            item.sent = entry.sent && !entry.changedSinceSend();
        }
    }
}

// Looks up the review again but does not read the document, so the answer and its text stay those
// of `item`.
ReviewItem ReviewBoard::refreshed(ReviewItem const& item) const
{
    ReviewItem again = item;
    fillReview(again);
    return again;
}

LearnerWork const* ReviewBoard::workOf(int sectionIndex, QString const& userName) const
{
    // The pointer returned below leads into m_table and must not be kept past the next loading
    // that replaces the table.
    if (sectionIndex < 0 || sectionIndex >= m_sections.size())
        return nullptr;
    return m_table.find(userName, m_sections.at(sectionIndex).id);
}

Feedback ReviewBoard::reviewsOf(QString const& userName, QUuid const& sectionId) const
{
    Feedback feedback;
    feedback.userName = userName;
    feedback.sectionId = sectionId;
    for (ReviewEntry const& entry : m_store.entries())
        if (entry.userName == userName && entry.sectionId == sectionId && !entry.conflict && !entry.isBlank())
            feedback.entries.append(entry.review);
    return feedback;
}

// An empty group lets everyone through. A learner in no group fails for any named group.
bool ReviewBoard::inGroup(QString const& userName, QString const& group) const
{
    return group.isEmpty() || m_groupsOfUser.value(userName).contains(group);
}

// The conditions are joined by "and". An answer with a comment but no verdict counts as reviewed,
// so notReviewedOnly hides it, and notPassedOnly hides it as well.
bool ReviewBoard::passes(ReviewItem const& item, ReviewFilter const& filter) const
{
    if (!inGroup(item.userName, filter.group))
        return false;
    if (filter.notReviewedOnly && item.reviewed)
        return false;
    return !filter.notPassedOnly || item.verdict == Verdict::NotPassed;
}

QList<ReviewItem> ReviewBoard::byCase(int sectionIndex, int caseIndex, ReviewFilter const& filter)
{
    QList<ReviewItem> items;
    if (sectionIndex < 0 || sectionIndex >= m_sections.size() || caseIndex < 0
        || caseIndex >= m_sections.at(sectionIndex).cases.size())
        return items;
    QUuid const sectionId = m_sections.at(sectionIndex).id;
    QList<LearnerWork const*> works;
    for (LearnerWork const& work : m_table.works())
        if (work.sectionId == sectionId && inGroup(work.userName, filter.group))
            works.append(&work);
    // Read together ahead of the loop, so that itemFor finds each entered answer in the cache
    // instead of reading the documents one after another.
    readAnswers(works, m_sections.at(sectionIndex).cases.at(caseIndex).id);
    for (LearnerWork const* work : qAsConst(works)) {
        ReviewItem const item = itemFor(*work, sectionIndex, caseIndex);
        if (item.answer.isValid() && passes(item, filter))
            items.append(item);
    }
    std::sort(items.begin(), items.end(), lessByName);
    return items;
}

// Goes by the entered state alone and opens no document. A learner can therefore be listed here
// while byLearner gives nothing, when none of the documents reads.
QStringList ReviewBoard::learners(int sectionIndex, QString const& group) const
{
    QStringList names;
    QSet<QString> taken;
    if (sectionIndex < 0 || sectionIndex >= m_sections.size())
        return names;
    Section const& section = m_sections.at(sectionIndex);
    for (LearnerWork const& work : m_table.works()) {
        if (work.sectionId != section.id || !inGroup(work.userName, group))
            continue;
        bool const entered = std::any_of(section.cases.cbegin(), section.cases.cend(),
            [&work](Case const& c) { return work.answerTo(c.id).isFinal(); });
        // The set keeps a name from being listed twice should the table hold several works of one
        // learner for the section.
        if (entered && !taken.contains(work.userName)) {
            taken.insert(work.userName);
            names.append(work.userName);
        }
    }
    std::sort(names.begin(), names.end(),
        [](QString const& a, QString const& b) { return a.localeAwareCompare(b) < 0; });
    return names;
}

// Documents not read yet are read here one by one on the calling thread; a finished
// startReadingView for the learner spares that.
QList<ReviewItem> ReviewBoard::byLearner(
    int sectionIndex, QString const& userName, ReviewFilter const& filter)
{
    QList<ReviewItem> items;
    if (sectionIndex < 0 || sectionIndex >= m_sections.size())
        return items;
    LearnerWork const* const work = m_table.find(userName, m_sections.at(sectionIndex).id);
    if (work == nullptr)
        return items;
    ReviewFilter ofLearner = filter;
    // The learner was chosen by name, so a group left in the filter must not hide the answers.
    ofLearner.group.clear();
    for (int c = 0; c < m_sections.at(sectionIndex).cases.size(); ++c) {
        ReviewItem const item = itemFor(*work, sectionIndex, c);
        if (item.answer.isValid() && passes(item, ofLearner))
            items.append(item);
    }
    return items;
}

// Changes the store in memory and then saves it. `item` itself is not updated; refreshed gives it
// with the stored review.
ReviewSave ReviewBoard::saveReview(ReviewItem const& item, Verdict verdict, QString const& comment)
{
    QString const reviewer = m_reviewerName.isEmpty() ? systemUserName() : m_reviewerName;
    m_store.setReview(item.userName, item.sectionId, item.answer, verdict, comment, reviewer);
    return saveStore();
}

ReviewSave ReviewBoard::settleConflict(ReviewItem const& item, bool takeSecond)
{
    // Must be taken before the conflict is settled, since the first text is no longer in the store
    // afterwards. It is looked up anew because the caller's item may be older than the store.
    ReviewItem const now = refreshed(item);
    m_store.settleConflict(item.userName, item.sectionId, item.answer);
    // settleConflict takes the second text; the first is put back over it.
    if (!takeSecond)
        m_store.setReview(
            item.userName, item.sectionId, item.answer, now.verdict, now.comment, now.reviewerName);
    return saveStore();
}

// Saves m_store and brings the flags and the index in line with it. When the save fails the change
// stays in memory and m_unsaved keeps it from being overwritten by a reload.
ReviewSave ReviewBoard::saveStore()
{
    ReviewSave saved;
    if (!m_saveOffThread) {
        saved = m_store.save();
    } else {
        // The copy is saved on the thread; nothing of the board is touched from it, and the
        // board is not changed here meanwhile: user input waits, and a sending's end is put off.
        ReviewStore copy = m_store;
        // The thread works on `copy` and `saved` by reference, so neither may be used here until
        // it has ended.
        std::unique_ptr<QThread> const saver(QThread::create([&copy, &saved]() { saved = copy.save(); }));
        QEventLoop waiting;
        // Connected before the start, so that a save that ends very quickly still ends the loop.
        connect(saver.get(), &QThread::finished, &waiting, &QEventLoop::quit);
        // Tells takeSending, which can run inside the loop below, to leave m_store alone: what it
        // loaded would be lost when the copy is put back.
        m_saving = true;
        saver->start();
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
        // The finished signal comes slightly before the thread has really ended, and the QThread
        // is destroyed at the end of this block.
        saver->wait();
        m_saving = false;
        // The copy is taken back because save may have merged in another organiser's reviews.
        m_store = copy;
    }
    m_unsaved = !saved.ok();
    // Makes up for the reload that takeSending put off. After a failed save it is left out, as it
    // would throw away the unsaved change.
    if (m_reloadAfterSave && !m_unsaved) {
        QString problem;
        m_store.load(problem);
    }
    m_reloadAfterSave = false;
    // Needed after a failed save too, because the callers have already changed the entries.
    indexStore();
    return saved;
}

// Counts equal comments, trimmed but with letter case kept, and sorts them by use. With A used 3
// times, B 3 times but more recently and C 5 times, the order is C, B, A.
QStringList ReviewBoard::commentBank(QString const& search, int limit) const
{
    struct Use {
        int count = 0;
        QString newest;
    };
    QHash<QString, Use> uses;
    QStringList order;
    QStringList const words = search.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (ReviewEntry const& entry : m_store.entries()) {
        QString const comment = entry.review.comment.trimmed();
        if (comment.isEmpty())
            continue;
        // The words may stand in any order and inside longer words. An empty search has no words,
        // so all_of is true and every comment matches.
        bool const matches = std::all_of(words.cbegin(), words.cend(),
            [&comment](QString const& word) { return comment.contains(word, Qt::CaseInsensitive); });
        if (!matches)
            continue;
        Use& use = uses[comment];
        // True at the first use only, so each comment enters `order` once. The list is needed
        // because a QHash has no order of its own.
        if (use.count++ == 0)
            order.append(comment);
        // Times are compared as text, so this relies on a format whose alphabetical order is the
        // order in time.
        use.newest = std::max(use.newest, entry.review.time);
    }
    // Comments equal in both count and time keep the order in which the store has them.
    std::stable_sort(order.begin(), order.end(), [&uses](QString const& a, QString const& b) {
        Use const& one = uses[a];
        Use const& other = uses[b];
        return one.count != other.count ? one.count > other.count : one.newest > other.newest;
    });
    return order.mid(0, limit);
}

int ReviewBoard::unsentCount() const
{
    return m_store.changedSinceSend().size();
}

bool ReviewBoard::startSending()
{
    QString const shared = m_training.solutionsFolder();
    // m_sending is also the mark of a running sending; takeSending sets it back to null.
    if (m_sending != nullptr || shared.isEmpty())
        return false;
    // The thread works on copies: nothing here is touched from it.
    auto result = std::make_shared<ReviewSending>();
    ReviewStore store = m_store;
    // The lambda is mutable because send works on the captured store. What it changes there does
    // not reach m_store, which takeSending reads again from disk.
    m_sending = QThread::create([store, shared, result]() mutable { *result = store.send(shared); });
    connect(m_sending, &QThread::finished, m_sending, &QObject::deleteLater);
    connect(m_sending, &QThread::finished, this, [this, result]() { takeSending(*result); });
    m_sending->start();
    return true;
}

void ReviewBoard::takeSending(ReviewSending const& sending)
{
    // Cleared before the signal, so that a slot of sendingFinished may start another sending.
    m_sending = nullptr;
    // The sent states are on disk now; a change that could not be saved stays here to be saved.
    QString problem;
    // During a save the reload waits for saveStore. With an unsaved change there is none, since it
    // would drop that change. The signal is sent in each case, so unsentCount may still give the
    // old number when it arrives.
    if (m_saving) {
        m_reloadAfterSave = true;
    } else if (!m_unsaved) {
        m_store.load(problem);
        indexStore();
    }
    emit sendingFinished(sending);
}
