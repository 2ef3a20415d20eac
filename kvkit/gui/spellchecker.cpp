#include "spellchecker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextCodec>

#include <hunspell.hxx>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

// Past this many words a checker forgets its verdicts rather than grow without end.
int const maxVerdicts = 50000;

// The checkers loaded so far, by the folder a test named; the standard folders' one under an
// empty name. The standard one stays loaded while a test uses its own.
struct SharedChecker {
    QHash<QString, std::shared_ptr<SpellChecker>> checkers;
    QString testFolder;
};

SharedChecker& sharedChecker()
{
    static SharedChecker shared;
    return shared;
}

QString affixFile(QString const& folder)
{
    return QDir(folder).filePath(SpellChecker::dictionaryName + QStringLiteral(".aff"));
}

QString wordsFile(QString const& folder)
{
    return QDir(folder).filePath(SpellChecker::dictionaryName + QStringLiteral(".dic"));
}

// Regular files only: Hunspell would wait forever on a pipe.
bool isReadableFile(QString const& path)
{
    QFileInfo const info(path);
    return info.isFile() && info.isReadable();
}

#ifdef Q_OS_WIN
// The 8.3 name of an existing file, which every code page can spell; `path` itself when the
// volume keeps no such names.
QString shortPathName(QString const& path)
{
    std::wstring const wide = path.toStdWString();
    DWORD const size = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (size == 0)
        return path;
    std::wstring shortName(size, L'\0');
    DWORD const written = GetShortPathNameW(wide.c_str(), &shortName[0], size);
    if (written == 0 || written >= size)
        return path;
    shortName.resize(written);
    return QString::fromStdWString(shortName);
}
#endif

// The name Hunspell opens a file by; empty when it cannot be spelt so. Built with MinGW, Hunspell
// opens files through the ANSI code page on Windows, where a folder name can hold letters that
// the code page lacks.
QByteArray hunspellFileName(QString const& path)
{
#ifdef Q_OS_WIN
    QString name = QDir::toNativeSeparators(path);
    if (QString::fromLocal8Bit(name.toLocal8Bit()) != name)
        name = shortPathName(name);
    QByteArray const bytes = name.toLocal8Bit();
    return QString::fromLocal8Bit(bytes) == name ? bytes : QByteArray();
#else
    return QFile::encodeName(path);
#endif
}

// Hunspell names the Windows code pages "microsoft-cp1251" and the like.
QTextCodec* codecForDictionary(std::string const& encoding)
{
    QByteArray name = QByteArray::fromStdString(encoding);
    QByteArray const windowsPrefix = QByteArrayLiteral("microsoft-");
    if (name.startsWith(windowsPrefix))
        name = name.mid(windowsPrefix.size());
    return QTextCodec::codecForName(name);
}

bool hasYo(QString const& word)
{
    return word.contains(QChar(0x0451)) || word.contains(QChar(0x0401));
}

// Many texts and some dictionaries write "е" for "ё".
QString withoutYo(QString word)
{
    return word.replace(QChar(0x0451), QChar(0x0435)).replace(QChar(0x0401), QChar(0x0415));
}

// A teacher may mark the stress on a word ("уче́ником"); the dictionary has no such marks.
QString withoutStressMarks(QString word)
{
    return word.remove(QChar(0x0301)).remove(QChar(0x0300));
}

} // namespace

QString const SpellChecker::dictionaryName = QStringLiteral("ru_RU");

QStringList SpellChecker::dictionaryFolders()
{
    QString const& testFolder = sharedChecker().testFolder;
    if (!testFolder.isEmpty())
        return { testFolder };
    QStringList folders { QCoreApplication::applicationDirPath() + QStringLiteral("/dictionaries") };
#ifndef Q_OS_WIN
    folders << QStringLiteral("/usr/share/hunspell");
#endif
    return folders;
}

QString SpellChecker::findDictionary(QStringList const& folders)
{
    for (QString const& folder : folders)
        if (isReadableFile(affixFile(folder)) && isReadableFile(wordsFile(folder)))
            return folder;
    return QString();
}

std::shared_ptr<SpellChecker> SpellChecker::shared()
{
    SharedChecker& shared = sharedChecker();
    auto known = shared.checkers.find(shared.testFolder);
    if (known == shared.checkers.end()) {
        QString const folder = findDictionary(dictionaryFolders());
        known = shared.checkers.insert(shared.testFolder, folder.isEmpty() ? nullptr : load(folder));
    }
    return known.value();
}

void SpellChecker::setDictionaryFolderForTests(QString const& folder)
{
    SharedChecker& shared = sharedChecker();
    shared.testFolder = folder;
    // A test may write another dictionary where an earlier one was.
    if (!folder.isEmpty())
        shared.checkers.remove(folder);
}

std::unique_ptr<SpellChecker> SpellChecker::load(QString const& folder)
{
    QString const affix = affixFile(folder);
    QString const words = wordsFile(folder);
    QByteArray const affixName = hunspellFileName(affix);
    QByteArray const wordsName = hunspellFileName(words);
    if (!isReadableFile(affix) || !isReadableFile(words) || affixName.isEmpty() || wordsName.isEmpty())
        return nullptr;
    auto hunspell = std::make_unique<Hunspell>(affixName.constData(), wordsName.constData());
    QTextCodec* const codec = codecForDictionary(hunspell->get_dict_encoding());
    if (codec == nullptr)
        return nullptr;
    return std::unique_ptr<SpellChecker>(new SpellChecker(std::move(hunspell), codec));
}

SpellChecker::SpellChecker(std::unique_ptr<Hunspell> hunspell, QTextCodec* codec)
    : m_hunspell(std::move(hunspell))
    , m_codec(codec)
{
}

SpellChecker::~SpellChecker() = default;

bool SpellChecker::isCorrect(QString const& word) const
{
    if (m_personalWords.contains(word))
        return true;
    auto const known = m_verdicts.constFind(word);
    if (known != m_verdicts.constEnd())
        return known.value();
    QString const bare = withoutStressMarks(word);
    bool const correct = isInDictionary(bare) || (hasYo(bare) && isInDictionary(withoutYo(bare)));
    if (m_verdicts.size() >= maxVerdicts)
        m_verdicts.clear();
    m_verdicts.insert(word, correct);
    return correct;
}

QStringList SpellChecker::suggestions(QString const& word, int max) const
{
    std::string bytes;
    if (!encode(withoutStressMarks(word), bytes))
        return {};
    QStringList corrections;
    for (std::string const& suggestion : m_hunspell->suggest(bytes)) {
        if (corrections.size() >= max)
            break;
        corrections << m_codec->toUnicode(suggestion.data(), static_cast<int>(suggestion.size()));
    }
    return corrections;
}

void SpellChecker::addPersonalWord(QString const& word)
{
    if (m_personalWords.contains(word))
        return;
    m_personalWords.insert(word);
    std::string bytes;
    // Added to the dictionary, the word is also known in capitals and, when written in small
    // letters, at the start of a sentence.
    if (!isInDictionary(word) && encode(word, bytes)) {
        m_hunspell->add(bytes);
        m_addedToDictionary.insert(word);
    }
    m_verdicts.clear();
}

void SpellChecker::setPersonalWords(QStringList const& words)
{
    QSet<QString> const wanted(words.cbegin(), words.cend());
    if (wanted == m_personalWords)
        return;
    QSet<QString> gone = m_personalWords;
    gone.subtract(wanted);
    for (QString const& word : qAsConst(gone))
        forgetPersonalWord(word);
    for (QString const& word : words)
        addPersonalWord(word);
}

void SpellChecker::forgetPersonalWord(QString const& word)
{
    m_personalWords.remove(word);
    std::string bytes;
    if (m_addedToDictionary.remove(word) && encode(word, bytes))
        m_hunspell->remove(bytes);
    m_verdicts.clear();
}

bool SpellChecker::isInDictionary(QString const& word) const
{
    std::string bytes;
    return encode(word, bytes) && m_hunspell->spell(bytes);
}

// False for a word with a letter the dictionary's encoding lacks: the dictionary cannot hold it.
bool SpellChecker::encode(QString const& word, std::string& bytes) const
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QByteArray const encoded = m_codec->fromUnicode(word.constData(), word.size(), &state);
    if (state.invalidChars > 0 || encoded.isEmpty())
        return false;
    bytes = encoded.toStdString();
    return true;
}
