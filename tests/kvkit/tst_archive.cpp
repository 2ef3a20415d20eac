/*
 * Exercises compress(), extract(), checkArchive() and archiveTargetIsInside() on real files in
 * temporary folders. QuaZip writes the archives where names or link entries are what matters, and
 * a small zip writer here puts headers together byte by byte where sizes, flags or extra fields
 * must be false or odd. Tests of a refusal mostly share one pattern: record the tree, make the
 * call, require false, then require the same tree. Data rows hold names or entries only, and the
 * test resolves them below its own temporary folder.
 */
#include "archive.h"
#include "kvkit.h"

#include "smalldisk.h"
#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QtEndian>

#include <quazip/JlCompress.h>
#include <quazip/quacrc32.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

// One entry for makeArchive(). With symbolicLink set, the content is the path the link leads to,
// which is how Unix zip tools store a link.
struct Entry {
    QString name;
    QByteArray content;
    bool symbolicLink = false;
};

// The upper 16 bits of a zip entry's external attributes hold the Unix mode: 0120000 marks a
// symbolic link and 0777 gives its permissions. Shifted, the value is 0xA1FF0000; unshifted it
// would land in the DOS attribute bits.
quint32 const symbolicLinkAttributes = 0120777u << 16;

// Lists one level, sorted by name. A missing folder gives an empty list too, so isEmpty() on the
// result holds both for an empty folder and for one that was never made. QDir::System is needed to
// see dangling links and pipes.
QStringList entriesOf(QString const& path)
{
    return QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Writes an archive whose entries carry exactly the given names, as a hostile or foreign tool may.
// The names go in as the library reads them, in code page 866: on Windows QuaZip is linked
// statically, so this copy never sees the codec that init() gives the library's, and its default
// there (the ANSI code page) would turn Cyrillic into question marks.
bool makeArchive(QString const& path, QList<Entry> const& entries)
{
    QuaZip zip(path);
    zip.setFileNameCodec("IBM 866");
    if (!zip.open(QuaZip::mdCreate))
        return false;
    // Entries are written in list order, which the tests rely on when a bad entry has to follow a
    // good one. An empty list leaves a valid archive that holds no entries.
    for (Entry const& entry : entries) {
        QuaZipNewInfo info(entry.name);
        if (entry.symbolicLink)
            info.externalAttr = symbolicLinkAttributes;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info) || file.write(entry.content) != entry.content.size())
            return false;
        file.close();
        // close() finishes the entry, so an error from that step can be read only after it.
        if (file.getZipError() != UNZ_OK)
            return false;
    }
    // Closing the archive writes its central directory, so success is known only now.
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

// An archive of one entry whose name is `nameBytes` as they stand, without the UTF-8 flag or
// Info-ZIP's Unicode field, as Debian's zip 3.0 and old Windows tools write them.
bool makeBareNameArchive(QString const& path, QByteArray const& nameBytes)
{
    QuaZip zip(path);
    // Latin-1 maps each of the 256 byte values to the character of the same number and back. With
    // fromLatin1() below, the name bytes therefore reach the header unchanged.
    zip.setFileNameCodec("ISO-8859-1");
    if (!zip.open(QuaZip::mdCreate))
        return false;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(nameBytes)))
        || file.write("x") != 1)
        return false;
    file.close();
    zip.close();
    return file.getZipError() == UNZ_OK && zip.getZipError() == UNZ_OK;
}

// The generator is seeded with the size, so one size gives the same bytes in each run and a
// failure can be repeated. Noise like this hardly shrinks when packed, which lets a test predict
// how much room an archive takes.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(static_cast<quint32>(size));
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

// Sorted, because the names otherwise come in the order of the archive's entries.
QStringList archiveNames(QString const& path)
{
    QStringList names = JlCompress::getFileList(path);
    names.sort();
    return names;
}

// Every entry below `root`, hidden ones included, with the bytes of the files: what a failed
// extraction must leave exactly as it was.
QStringList entriesAndBytes(QString const& root)
{
    QStringList state;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        // A link to a folder is noted as "folder" and not entered, and a dangling link shows as a
        // name with no bytes. Times are not recorded, so a file rewritten with equal bytes counts
        // as unchanged.
        state << QDir(root).relativeFilePath(path) + QLatin1Char(' ')
                + QString::fromLatin1(it.fileInfo().isDir() ? "folder" : fileBytes(path).toHex());
    }
    state.sort();
    return state;
}

// Code page 866 takes one byte for a Cyrillic letter where UTF-8 takes two, so the two spellings
// of a Russian name never look alike in an archive's bytes.
QByteArray ibm866(QString const& text)
{
    return QTextCodec::codecForName("IBM 866")->fromUnicode(text);
}

// Used both for an entry's content and for the header name that a Unicode Path field refers to;
// zip uses the same checksum for the two.
quint32 crc32Of(QByteArray const& bytes)
{
    return QuaCrc32().calculate(bytes);
}

// An entry exactly as it stands in the archive's headers, so that names, extra fields and
// sizes can be what no well-behaved writer produces.
struct RawEntry {
    QByteArray name;
    // What a correct extraction must give. The archive writer does not use it; the tests compare
    // unpacked files with it.
    QByteArray content;
    // The bytes that stand in the archive after the local header: the content itself for method 0,
    // bare deflate data for method 8.
    QByteArray data;
    quint16 method = 0;
    quint16 flags = 0;
    quint32 crc = 0;
    // The unpacked size stated in both headers. It is kept apart from the data so that a row can
    // make it false.
    quint32 claimedSize = 0;
    // Extra fields as raw bytes, one after another, each with its own id and length.
    QByteArray extra;
};

// Gives a consistent entry, with matching checksum and sizes. Rows that need a faulty one start
// from this and change a single field, so that only that field can be the cause of a refusal.
RawEntry stored(QByteArray const& name, QByteArray const& content)
{
    RawEntry entry;
    entry.name = name;
    entry.content = content;
    entry.data = content;
    entry.crc = crc32Of(content);
    entry.claimedSize = static_cast<quint32>(content.size());
    return entry;
}

// qCompress gives a length and a zlib stream; a zip entry holds the bare deflate data inside.
RawEntry deflated(QByteArray const& name, QByteArray const& content)
{
    // The checksum and claimed size set here stay as they are, since zip states both for the
    // unpacked bytes.
    RawEntry entry = stored(name, content);
    // mid(4) drops the length that qCompress() puts in front.
    QByteArray const zlibStream = qCompress(content, 9).mid(4);
    // A zlib stream is a 2-byte header, the deflate data and a 4-byte checksum. Of a 30-byte
    // stream, mid(2, 24) keeps the inner 24 bytes.
    entry.data = zlibStream.mid(2, zlibStream.size() - 2 - 4);
    entry.method = 8;
    return entry;
}

// Adds an Info-ZIP Unicode Path field to a copy of the entry, after any extra fields it already
// has. `nameCrc` is the checksum of the header name the field was made for; passing that of
// another name makes a stale field.
RawEntry withUnicodePath(RawEntry entry, QByteArray const& utf8Name, quint32 nameCrc, char version = 1)
{
    // The field's body is a version byte, the checksum in four little-endian bytes and the name
    // without a terminator. Its length tells where the name ends: a 9-byte name gives 1 + 4 + 9 =
    // 14.
    QByteArray field(1, version);
    char crc[4];
    qToLittleEndian(nameCrc, crc);
    field.append(crc, 4).append(utf8Name);
    char header[4];
    // 0x7075 is the id of the Unicode Path field. The length after it counts the body alone, not
    // these four header bytes.
    qToLittleEndian<quint16>(0x7075, header);
    qToLittleEndian<quint16>(static_cast<quint16>(field.size()), header + 2);
    entry.extra.append(header, 4).append(field);
    return entry;
}

// Zip numbers are little-endian whatever the machine. Bits above the lower 16 are dropped, so
// 65536 would be written as 0.
void put16(QByteArray& out, quint32 value)
{
    char bytes[2];
    qToLittleEndian(static_cast<quint16>(value), bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Writes either of the two headers an entry has, which share most of their fields in the same
// order. A negative `centralOffset` asks for the local header; otherwise it is the place of that
// local header in the file, and the central one is written.
void putHeader(QByteArray& out, RawEntry const& entry, int centralOffset)
{
    bool const central = centralOffset >= 0;
    // These read "PK\1\2" for a central header and "PK\3\4" for a local one once written in
    // little-endian order.
    put32(out, central ? 0x02014b50u : 0x04034b50u);
    // The version that made the archive stands only in the central header: the high byte 3 means
    // Unix, and the low byte 0x1e is 30, for version 3.0.
    if (central)
        put16(out, 0x031e);
    // The version needed to extract, 2.0, which covers folders and deflate.
    put16(out, 20);
    put16(out, entry.flags);
    put16(out, entry.method);
    // The DOS time is midnight. The date 0x21 is year 0, month 1 and day 1, which means 1 January
    // 1980, the earliest date the format can hold.
    put16(out, 0);
    put16(out, 0x21);
    put32(out, entry.crc);
    // The packed size is the true one even when the claimed size is false, so a reader can still
    // find where the entry's data ends.
    put32(out, static_cast<quint32>(entry.data.size()));
    put32(out, entry.claimedSize);
    put16(out, static_cast<quint32>(entry.name.size()));
    put16(out, static_cast<quint32>(entry.extra.size()));
    if (central) {
        // The first zero covers two 16-bit fields, the comment length and the disk number. The
        // internal and the external attributes follow; with the latter zero, an entry carries no
        // Unix mode, and only a slash at the end of its name marks a folder.
        put32(out, 0);
        put16(out, 0);
        put32(out, 0);
        put32(out, static_cast<quint32>(centralOffset));
    }
    out.append(entry.name).append(entry.extra);
}

// Puts the file together in the order zip requires: local headers each followed by their data,
// then the central directory, then the end record. The parts are built in memory and written at
// once.
bool writeRawArchive(QString const& path, QList<RawEntry> const& entries)
{
    QByteArray local;
    QByteArray central;
    for (RawEntry const& entry : entries) {
        // The central header must be made first, while local.size() is still the offset at which
        // this entry's local header will start. After "a.txt" with one byte of data, the next
        // offset is 30 + 5 + 1 = 36.
        putHeader(central, entry, local.size());
        putHeader(local, entry, -1);
        local.append(entry.data);
    }
    QByteArray end;
    put32(end, 0x06054b50u);
    // Two 16-bit disk numbers, both zero for an archive in one piece.
    put32(end, 0);
    // The count stands twice: the entries on this disk and the entries in all.
    put16(end, static_cast<quint32>(entries.size()));
    put16(end, static_cast<quint32>(entries.size()));
    put32(end, static_cast<quint32>(central.size()));
    // The central directory begins right behind the local part, so the size of that part is its
    // offset.
    put32(end, static_cast<quint32>(local.size()));
    put16(end, 0);
    return writeFile(path, local + central + end);
}

} // namespace

// Needed for QTest::addColumn() and QFETCH to carry these types; a QList of a declared type then
// works by itself. The macro has to stand outside any namespace, and before the first use of the
// type in a column.
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(RawEntry)
Q_DECLARE_METATYPE(ExtractLimits)
Q_DECLARE_METATYPE(ArchiveCheck)

class TestArchive : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests. A slot whose name ends in _data fills the table of
    // the test with the same name, so the two must be renamed together.
    void initTestCase();
    void compressedFolderExtractsToSameTree();
    void cyrillicEntryNamesAreIbm866AndComeBack();
    void compressReplacesOlderArchive();
    void compressFailureKeepsOlderArchive_data();
    void compressFailureKeepsOlderArchive();
    void compressOnFullDiskKeepsOlderArchive();
    void compressCreatesMissingParentFolders();
    void compressFailureRemovesTheFoldersItMade();
    void archiveTargetIsInsideComparesNamesAsWindows_data();
    void archiveTargetIsInsideComparesNamesAsWindows();
    void extractNeedsReadableArchiveWithEntries_data();
    void extractNeedsReadableArchiveWithEntries();
    void archiveThatIsNoSmallRegularFileIsRefusedWithoutWaiting_data();
    void archiveThatIsNoSmallRegularFileIsRefusedWithoutWaiting();
    void extractRefusesEntriesLeavingFolder_data();
    void extractRefusesEntriesLeavingFolder();
    void extractRefusesLinkInTargetLeadingOut();
    void extractTakesUnicodePathNames_data();
    void extractTakesUnicodePathNames();
    void extractRefusesFileOverFolderOfTarget();
    void extractWithinLimitsUnpacksEverything_data();
    void extractWithinLimitsUnpacksEverything();
    void extractFailureLeavesTargetAsItWas_data();
    void extractFailureLeavesTargetAsItWas();
    void extractRefusesMoreThanTheDiskHolds();
    void extractRefusesNamesWindowsTakesForOne_data();
    void extractRefusesNamesWindowsTakesForOne();
    void extractRefusesNamesWindowsWouldChange_data();
    void extractRefusesNamesWindowsWouldChange();
    void extractKeepsNamesWindowsTellsApart_data();
    void extractKeepsNamesWindowsTellsApart();
    void extractReadsBareNamesAsTheirToolWroteThem_data();
    void extractReadsBareNamesAsTheirToolWroteThem();
    void extractMakesNoFolderWindowsWouldNameOtherwise_data();
    void extractMakesNoFolderWindowsWouldNameOtherwise();
};

void TestArchive::initTestCase()
{
    // Has to come before any call to compress() or extract(), since it sets the codec with which
    // the library reads and writes entry names.
    KVKit::instance()->init();
}

void TestArchive::compressedFolderExtractsToSameTree()
{
    QTemporaryDir source;
    QTemporaryDir work;
    QVERIFY(QDir(source.path()).mkpath(QStringLiteral("sub/deeper")));
    QVERIFY(writeFile(source.filePath(QStringLiteral("Раздел.kvsol")), "{}"));
    QVERIFY(writeFile(source.filePath(QStringLiteral("sub/deeper/a.html")), "<p>a</p>"));
    QString const archive = work.filePath(QStringLiteral("answers.zip"));
    QVERIFY(compress(source.path(), archive));
    // The archive must be alone in its folder: a temporary file left beside it would show here.
    QCOMPARE(entriesOf(work.path()), QStringList { QStringLiteral("answers.zip") });

    // This folder does not exist yet, so extract() has to make it as well as the subfolders.
    QString const target = work.filePath(QStringLiteral("unpacked"));
    QVERIFY(extract(archive, target));
    QCOMPARE(fileBytes(target + QStringLiteral("/Раздел.kvsol")), QByteArray("{}"));
    QCOMPARE(fileBytes(target + QStringLiteral("/sub/deeper/a.html")), QByteArray("<p>a</p>"));
}

void TestArchive::cyrillicEntryNamesAreIbm866AndComeBack()
{
    QTemporaryDir source;
    QTemporaryDir work;
    QString const name = QStringLiteral("Раздел Кейс1 Ответ.html");
    QVERIFY(writeFile(source.filePath(name), "answer"));
    QString const archive = work.filePath(QStringLiteral("answers.zip"));
    QVERIFY(compress(source.path(), archive));

    // Names stand unpacked in the headers, so the raw bytes show the encoding without relying on a
    // reader that might make the same mistake as the writer. The UTF-8 form must be absent from
    // the whole file, extra fields included.
    QByteArray const bytes = fileBytes(archive);
    QVERIFY(bytes.contains(QTextCodec::codecForName("IBM 866")->fromUnicode(name)));
    QVERIFY(!bytes.contains(name.toUtf8()));

    QVERIFY(extract(archive, work.filePath(QStringLiteral("out"))));
    QCOMPARE(entriesOf(work.filePath(QStringLiteral("out"))), QStringList { name });
}

void TestArchive::compressReplacesOlderArchive()
{
    QTemporaryDir source;
    QTemporaryDir work;
    QVERIFY(writeFile(source.filePath(QStringLiteral("new.html")), "new"));
    QString const archive = work.filePath(QStringLiteral("answers.zip"));
    // Being no archive at all, the old file shows that it is replaced as a whole and not opened to
    // have entries added.
    QVERIFY(writeFile(archive, "an older file of that name"));
    QVERIFY(compress(source.path(), archive));
    QCOMPARE(archiveNames(archive), QStringList { QStringLiteral("new.html") });
    QCOMPARE(entriesOf(work.path()), QStringList { QStringLiteral("answers.zip") });
    // Handed on to the organiser: readable by others, not private like a temporary file.
    QVERIFY(QFileInfo(archive).permissions().testFlag(QFileDevice::ReadOther));
}

// Each row is a pair of paths that compress() must refuse, both relative to the test's temporary
// folder. `unixFile` marks the rows that depend on the symbolic links the test makes.
void TestArchive::compressFailureKeepsOlderArchive_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("archive");
    QTest::addColumn<bool>("unixFile");
    QTest::newRow("missing folder") << QStringLiteral("missing") << QStringLiteral("answers.zip") << false;
    QTest::newRow("a file instead of a folder")
        << QStringLiteral("answers.zip") << QStringLiteral("answers.zip") << false;
    QTest::newRow("archive below a file standing for its folder")
        << QStringLiteral("source") << QStringLiteral("answers.zip/a.zip") << false;
    QTest::newRow("archive in a missing folder below a file")
        << QStringLiteral("source") << QStringLiteral("answers.zip/missing/a.zip") << false;
    QTest::newRow("archive path that is the packed folder")
        << QStringLiteral("source") << QStringLiteral("source") << false;
    QTest::newRow("empty archive path") << QStringLiteral("source") << QString() << false;
    QTest::newRow("archive over a file of the packed folder")
        << QStringLiteral("source") << QStringLiteral("source/a.html") << false;
    QTest::newRow("new archive inside the packed folder")
        << QStringLiteral("source") << QStringLiteral("source/answers.zip") << false;
    QTest::newRow("archive in a missing folder inside the packed folder")
        << QStringLiteral("source") << QStringLiteral("source/missing/answers.zip") << false;
    // "into" is a link to "source". Compared as text the path lies outside the packed folder, yet
    // the archive would land in it, so links have to be resolved.
    QTest::newRow("archive through a link into the packed folder")
        << QStringLiteral("source") << QStringLiteral("into/answers.zip") << true;
    QTest::newRow("archive at a link to a file of the packed folder")
        << QStringLiteral("source") << QStringLiteral("linked.zip") << true;
    // The file this link leads to does not exist, so the place where a new archive would appear
    // has to be found from the link itself.
    QTest::newRow("archive at a link leading nowhere into the packed folder")
        << QStringLiteral("source") << QStringLiteral("dangling.zip") << true;
    // The opposite case: the link stands in the packed folder but leads to the older archive
    // outside it. The place of the link is enough for a refusal.
    QTest::newRow("archive at a link in the packed folder leading out")
        << QStringLiteral("source") << QStringLiteral("source/out.zip") << true;
    QTest::newRow("packed folder named through a link, archive inside it")
        << QStringLiteral("into") << QStringLiteral("source/answers.zip") << true;
    QTest::newRow("archive path naming another folder, which the rename cannot replace")
        << QStringLiteral("source") << QStringLiteral("other") << false;
    QTest::newRow("archive name with a trailing dot, the older archive on Windows")
        << QStringLiteral("source") << QStringLiteral("answers.zip.") << false;
    QTest::newRow("archive name with a trailing space")
        << QStringLiteral("source") << QStringLiteral("answers.zip ") << false;
    QTest::newRow("archive named like a device")
        << QStringLiteral("source") << QStringLiteral("nul.zip") << false;
    QTest::newRow("archive name with a colon")
        << QStringLiteral("source") << QStringLiteral("a:b.zip") << false;
    QTest::newRow("archive in a missing folder with a trailing dot")
        << QStringLiteral("source") << QStringLiteral("new./answers.zip") << false;
    QTest::newRow("archive in a missing folder named like a device")
        << QStringLiteral("source") << QStringLiteral("com1/answers.zip") << false;
    // On a Unix file system "source." and "SOURCE" would be folders apart from "source". The rows
    // expect a refusal there too, because Windows takes all three for one.
    QTest::newRow("archive in the packed folder named with a trailing dot")
        << QStringLiteral("source") << QStringLiteral("source./answers.zip") << false;
    QTest::newRow("archive in the packed folder named in capitals")
        << QStringLiteral("source") << QStringLiteral("SOURCE/answers.zip") << false;
}

void TestArchive::compressFailureKeepsOlderArchive()
{
    QFETCH(QString, folder);
    QFETCH(QString, archive);
    QFETCH(bool, unixFile);
    // On Windows the macro holds QSKIP, which leaves the test function at once; elsewhere it does
    // nothing.
    if (unixFile)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("source")));
    QVERIFY(writeFile(work.filePath(QStringLiteral("source/a.html")), "a"));
    QVERIFY(writeFile(work.filePath(QStringLiteral("answers.zip")), "older archive"));
    // Gives "other" a file, so that the row naming this folder as the archive meets one that is
    // not empty.
    QVERIFY(writeFile(work.filePath(QStringLiteral("other/kept.txt")), "kept"));
    // Symbolic links only where the file system has them; the rows that use them skip elsewhere.
#ifndef Q_OS_WIN
    QVERIFY(QFile::link(work.filePath(QStringLiteral("source")), work.filePath(QStringLiteral("into"))));
    // These names are the ones used by the rows marked as needing Unix files, so a new link here
    // goes with a row above.
    QVERIFY(QFile::link(
        work.filePath(QStringLiteral("source/a.html")), work.filePath(QStringLiteral("linked.zip"))));
    QVERIFY(QFile::link(
        work.filePath(QStringLiteral("source/gone.zip")), work.filePath(QStringLiteral("dangling.zip"))));
    QVERIFY(QFile::link(
        work.filePath(QStringLiteral("answers.zip")), work.filePath(QStringLiteral("source/out.zip"))));
#endif
    // Taken after everything is set up, links included, so any change below comes from compress().
    QStringList const before = entriesAndBytes(work.path());
    // An empty name joined to the folder would give the folder's own path. It is passed on as it
    // stands, so that the row really tests an empty path.
    QVERIFY(!compress(work.filePath(folder), archive.isEmpty() ? QString() : work.filePath(archive)));
    QCOMPARE(entriesAndBytes(work.path()), before);
    QCOMPARE(fileBytes(work.filePath(QStringLiteral("answers.zip"))), QByteArray("older archive"));
    QCOMPARE(fileBytes(work.filePath(QStringLiteral("source/a.html"))), QByteArray("a"));
}

void TestArchive::compressOnFullDiskKeepsOlderArchive()
{
    // On a nearly full disk QuaZip can report success for an archive whose last bytes never
    // reached the disk. Sizes around the disk's capacity are tried; each attempt must either
    // leave a complete archive or fail with the older file untouched.
    SmallDisk disk(64);
    if (!disk.isMounted())
        QSKIP("mounting a small tmpfs is not allowed here, so a full disk cannot be arranged");
    QTemporaryDir source;
    // Forty small files add many records to the central directory, which comes last in an archive.
    // For some sizes of the picture the disk then runs out while those last bytes are written.
    for (int i = 0; i < 40; ++i)
        QVERIFY(writeFile(source.filePath(QStringLiteral("Раздел Кейс%1 Ответ.html").arg(i)), "x"));
    QString const archive = disk.filePath(QStringLiteral("answers.zip"));
    int failures = 0;
    // This tries 89 sizes from 40000 to 65784 bytes against a disk of 65536. The step is well
    // below the usual memory page of 4096 bytes, so several sizes end at different places within
    // each page.
    for (int size = 40000; size < 66000; size += 293) {
        QByteArray const noise = randomBytes(size);
        QVERIFY(writeFile(source.filePath(QStringLiteral("picture.png")), noise));
        // Written anew in each round, since a success in the round before has replaced it.
        QVERIFY(writeFile(archive, "older archive"));
        if (compress(source.path(), archive)) {
            QTemporaryDir out;
            // A reported success is not taken at its word: the archive must unpack and give back
            // the same noise.
            QVERIFY2(extract(archive, out.path()), qPrintable(QString::number(size)));
            QCOMPARE(fileBytes(out.filePath(QStringLiteral("picture.png"))), noise);
        } else {
            ++failures;
            QCOMPARE(fileBytes(archive), QByteArray("older archive"));
        }
        // After success and failure alike, nothing but the archive may remain. A leftover would
        // also take room from the next rounds and shift the size at which they fail.
        QCOMPARE(entriesOf(disk.path()), QStringList { QStringLiteral("answers.zip") });
    }
    QVERIFY2(failures > 0, "the disk never filled up, so the failure path was not exercised");
}

void TestArchive::compressCreatesMissingParentFolders()
{
    QTemporaryDir source;
    QTemporaryDir work;
    QVERIFY(writeFile(source.filePath(QStringLiteral("a.html")), "a"));
    // Two levels are missing, so making just the nearest folder would not do.
    QString const archive = work.filePath(QStringLiteral("Архивы/2024/answers.zip"));
    QVERIFY(compress(source.path(), archive));
    QCOMPARE(entriesOf(work.filePath(QStringLiteral("Архивы/2024"))),
        QStringList { QStringLiteral("answers.zip") });
    QCOMPARE(archiveNames(archive), QStringList { QStringLiteral("a.html") });
}

void TestArchive::compressFailureRemovesTheFoldersItMade()
{
    SmallDisk disk(64);
    if (!disk.isMounted())
        QSKIP("mounting a small tmpfs is not allowed here, so a full disk cannot be arranged");
    QTemporaryDir source;
    // 256 KiB of noise cannot be packed into 64 KiB, so the call has to fail. Both "new" and
    // "new/deeper" must then be gone, which the empty listing of the disk shows.
    QVERIFY(writeFile(source.filePath(QStringLiteral("picture.png")), randomBytes(256 * 1024)));
    QVERIFY(!compress(source.path(), disk.filePath(QStringLiteral("new/deeper/answers.zip"))));
    QVERIFY(entriesOf(disk.path()).isEmpty());
}

// Windows ignores letter case and drops dots and spaces at the end of a name, so "src. ./out.zip"
// lies in "src". Each row gives the packed folder, a target path and whether the target counts as
// inside.
void TestArchive::archiveTargetIsInsideComparesNamesAsWindows_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("archive");
    QTest::addColumn<bool>("inside");
    QString const src = QStringLiteral("src");
    QTest::newRow("in the folder") << src << QStringLiteral("src/out.zip") << true;
    QTest::newRow("in the folder named with a trailing dot") << src << QStringLiteral("src./out.zip") << true;
    QTest::newRow("in the folder named with a trailing space")
        << src << QStringLiteral("src /out.zip") << true;
    QTest::newRow("in the folder named with dots and spaces")
        << src << QStringLiteral("src. ./out.zip") << true;
    QTest::newRow("in the folder named in capitals") << src << QStringLiteral("SRC/out.zip") << true;
    QTest::newRow("deeper below the folder named with a trailing dot")
        << src << QStringLiteral("src./deeper/out.zip") << true;
    // Case must be ignored beyond ASCII too, or this row would count as outside.
    QTest::newRow("in a Cyrillic folder named in capitals")
        << QStringLiteral("Ответы") << QStringLiteral("ОТВЕТЫ/out.zip") << true;
    // "src.zip" and "srcs/out.zip" both begin with the text "src" but are not below that folder,
    // so the comparison has to go name by name and not by the start of the path.
    QTest::newRow("beside the folder") << src << QStringLiteral("src.zip") << false;
    QTest::newRow("in a folder whose name begins like it") << src << QStringLiteral("srcs/out.zip") << false;
    QTest::newRow("in a folder whose name has an inner dot")
        << src << QStringLiteral("src.d/out.zip") << false;
    QTest::newRow("in another folder") << src << QStringLiteral("other/out.zip") << false;
}

void TestArchive::archiveTargetIsInsideComparesNamesAsWindows()
{
    QFETCH(QString, folder);
    QFETCH(QString, archive);
    QFETCH(bool, inside);
    QTemporaryDir work;
    QString const packed = work.filePath(folder);
    QVERIFY(writeFile(packed + QStringLiteral("/a.html"), "a"));
    QString const target = work.filePath(archive);
    QCOMPARE(archiveTargetIsInside(target, packed), inside);
    QStringList const before = entriesAndBytes(work.path());
    // compress() must agree with archiveTargetIsInside(): it refuses exactly the rows that count
    // as inside. For the others it has to succeed, even where the archive's folder is still
    // missing.
    QCOMPARE(compress(packed, target), !inside);
    if (inside)
        QCOMPARE(entriesAndBytes(work.path()), before);
    else
        QCOMPARE(archiveNames(target), QStringList { QStringLiteral("a.html") });
}

// When `makeEmptyArchive` is set, the test writes a proper archive with no entries and does not
// use `bytes`.
void TestArchive::extractNeedsReadableArchiveWithEntries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("makeEmptyArchive");
    QTest::newRow("a valid archive without entries") << QByteArray() << true;
    QTest::newRow("a file that is no archive") << QByteArray("not a zip archive at all") << false;
    QTest::newRow("an empty file") << QByteArray() << false;
    // Begins with the signature of a local header but has no central directory, so a check of the
    // first bytes alone would let it through.
    QTest::newRow("a truncated archive") << QByteArray("PK\x03\x04\x14\x00\x00\x00") << false;
}

void TestArchive::extractNeedsReadableArchiveWithEntries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, makeEmptyArchive);
    QTemporaryDir work;
    QString const archive = work.filePath(QStringLiteral("a.zip"));
    QVERIFY(makeEmptyArchive ? makeArchive(archive, {}) : writeFile(archive, bytes));
    QString const target = work.filePath(QStringLiteral("out"));
    QVERIFY(!extract(archive, target));
    // Holds whether the target was never made or was left empty; both are accepted here.
    QVERIFY(entriesOf(target).isEmpty());
    QVERIFY(!extract(work.filePath(QStringLiteral("missing.zip")), target));
}

// `check` is the reason that checkArchive() must give: everything that is no regular file shares
// one reason, and size has its own.
void TestArchive::archiveThatIsNoSmallRegularFileIsRefusedWithoutWaiting_data()
{
    QTest::addColumn<HostileFile>("kind");
    QTest::addColumn<ArchiveCheck>("check");
    QTest::newRow("a named pipe is refused without waiting for a writer")
        << HostileFile::Pipe << ArchiveCheck::NotAFile;
    QTest::newRow("a link to a pipe is refused without waiting for a writer")
        << HostileFile::LinkToPipe << ArchiveCheck::NotAFile;
    QTest::newRow("a link to the endless device is refused")
        << HostileFile::LinkToZero << ArchiveCheck::NotAFile;
    QTest::newRow("a folder is refused") << HostileFile::Folder << ArchiveCheck::NotAFile;
    QTest::newRow("an archive file larger than its limits allow is refused")
        << HostileFile::Oversize << ArchiveCheck::FileTooLarge;
}

void TestArchive::archiveThatIsNoSmallRegularFileIsRefusedWithoutWaiting()
{
    QFETCH(HostileFile, kind);
    QFETCH(ArchiveCheck, check);
    if (needsUnixFiles(kind))
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QTemporaryDir work;
    ExtractLimits limits;
    // Small limits keep the allowed size of the archive file small as well. archiveBytes() gives
    // that cap, and the oversized file goes one byte past it.
    limits.totalBytes = 1000;
    limits.entries = 1;
    QString const archive = work.filePath(QStringLiteral("a.zip"));
    // The signature makes an oversized file begin like a real archive, so the refusal has to rest
    // on its size.
    QVERIFY(makeHostileFile(kind, archive, limits.archiveBytes(), "PK\x03\x04"));
    QString const target = work.filePath(QStringLiteral("out"));

    // Opening a pipe for reading would wait for a writer that never comes, so the kind of file has
    // to be found out before it is opened. A mistake there shows as a test that hangs, not as a
    // wrong value.
    QCOMPARE(checkArchive(archive, target, limits), check);
    QVERIFY(!extract(archive, target, limits));
    // Not even the target folder may appear for a refused archive.
    QVERIFY(!QFileInfo::exists(target));
}

// "@ABS@" stands for the absolute path of a folder outside the target, which is known only when
// the test runs and is filled in there.
void TestArchive::extractRefusesEntriesLeavingFolder_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    // Comes first in each row, so an extraction that wrote entries as it met them would leave this
    // file behind and be caught.
    Entry const good { QStringLiteral("good.txt"), "good" };
    QTest::newRow("an entry climbing out with ..")
        << QList<Entry> { good, { QStringLiteral("../escaped.txt"), "bad" } };
    QTest::newRow("an entry climbing out below a subfolder")
        << QList<Entry> { good, { QStringLiteral("sub/../../escaped.txt"), "bad" } };
    QTest::newRow("an absolute entry")
        << QList<Entry> { good, { QStringLiteral("@ABS@/escaped.txt"), "bad" } };
    QTest::newRow("an entry with a drive letter")
        << QList<Entry> { good, { QStringLiteral("C:/escaped.txt"), "bad" } };
    QTest::newRow("an entry with a backslash")
        << QList<Entry> { good, { QStringLiteral("..\\escaped.txt"), "bad" } };
    // This name would stay in the folder, but a backslash separates folders on Windows and is an
    // ordinary character on Unix, so the same archive would unpack differently. It is refused like
    // the climbing one.
    QTest::newRow("a harmless name with a backslash")
        << QList<Entry> { good, { QStringLiteral("sub\\x.txt"), "bad" } };
    // Neither name looks harmful by itself. If the link were made, the second entry would be
    // written through it into the outside folder.
    QTest::newRow("a symbolic link entry and a file through it") << QList<Entry> { good,
        { QStringLiteral("link"), "@ABS@", true }, { QStringLiteral("link/escaped.txt"), "bad" } };
    QTest::newRow("a symbolic link entry alone")
        << QList<Entry> { good, { QStringLiteral("link"), "@ABS@", true } };
}

void TestArchive::extractRefusesEntriesLeavingFolder()
{
    QFETCH(QList<Entry>, entries);
    QTemporaryDir work;
    QString const outside = work.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkdir(outside));
    // The target is two levels deep so that an entry with ".." would land in "target", still
    // within the temporary folder, where the checks below can see it.
    QString const target = work.filePath(QStringLiteral("target/inner"));
    QVERIFY(QDir().mkpath(target));
    for (Entry& entry : entries) {
        entry.name.replace(QStringLiteral("@ABS@"), outside);
        // The content needs the path as well, since for a link entry it is what the link leads to.
        entry.content.replace("@ABS@", outside.toUtf8());
    }
    QString const archive = work.filePath(QStringLiteral("hostile.zip"));
    QVERIFY(makeArchive(archive, entries));

    QVERIFY(!extract(archive, target));
    // The good entry must be missing too: one bad name refuses the whole archive.
    QVERIFY(entriesOf(target).isEmpty());
    QVERIFY(entriesOf(outside).isEmpty());
    QCOMPARE(entriesOf(work.filePath(QStringLiteral("target"))), QStringList { QStringLiteral("inner") });
    QCOMPARE(entriesOf(work.path()),
        (QStringList { QStringLiteral("hostile.zip"), QStringLiteral("outside"), QStringLiteral("target") }));
}

void TestArchive::extractRefusesLinkInTargetLeadingOut()
{
    QTemporaryDir work;
    QString const outside = work.filePath(QStringLiteral("outside"));
    QString const target = work.filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkdir(outside));
    QVERIFY(QDir().mkdir(target));
    // Here the entry's name is harmless, and the way out is a link that stood in the target
    // before. The names in the archive alone cannot show this; the folders on disk must be looked
    // at.
    QVERIFY(QFile::link(outside, target + QStringLiteral("/pictures")));
    QString const archive = work.filePath(QStringLiteral("a.zip"));
    QVERIFY(makeArchive(archive, { { QStringLiteral("pictures/a.png"), "bad" } }));
    QVERIFY(!extract(archive, target));
    QVERIFY(entriesOf(outside).isEmpty());
}

// The rows settle which name counts. The field's name is taken when its version is 1, its checksum
// fits the header name and its text is valid UTF-8; in the other cases, and when the header has
// the UTF-8 flag, the header name stands.
void TestArchive::extractTakesUnicodePathNames_data()
{
    QTest::addColumn<RawEntry>("entry");
    QTest::addColumn<QString>("unpackedName");
    QString const name = QStringLiteral("Раздел Кейс1 Ответ.html");
    QByteArray const utf8 = name.toUtf8();
    QByteArray const timeField = QByteArray::fromHex("5554050003017f286b");
    RawEntry const asZipWrites = stored(utf8, "answer");
    QTest::newRow("a UTF-8 header name with a matching field, as Info-ZIP writes it")
        << withUnicodePath(asZipWrites, utf8, crc32Of(utf8)) << name;
    // A reader has to step over the first field by its length to reach the Unicode one.
    RawEntry afterTimeField = asZipWrites;
    afterTimeField.extra = timeField;
    QTest::newRow("a matching field after another extra field")
        << withUnicodePath(afterTimeField, utf8, crc32Of(utf8)) << name;
    // Code page 866 has no en dash, so the header holds an underscore in its place. The checksum
    // is that of these header bytes, which is why the field's fuller name is taken.
    QByteArray const oemName = ibm866(QStringLiteral("Ответ _ 1.html"));
    QTest::newRow("a code page header name with a matching field that holds what it could not")
        << withUnicodePath(
               stored(oemName, "answer"), QStringLiteral("Ответ – 1.html").toUtf8(), crc32Of(oemName))
        << QStringLiteral("Ответ – 1.html");
    QByteArray const renamed = ibm866(QStringLiteral("Новое.html"));
    // The field still has the checksum of the old name, which does not fit the new header name, so
    // it is ignored.
    QTest::newRow("a field left over from before the entry was renamed")
        << withUnicodePath(stored(renamed, "answer"), utf8, crc32Of(utf8)) << QStringLiteral("Новое.html");
    QTest::newRow("a field of an unknown version") << withUnicodePath(stored(renamed, "answer"), utf8,
        crc32Of(renamed), 2) << QStringLiteral("Новое.html");
    QTest::newRow("a field that holds no valid UTF-8") << withUnicodePath(stored(renamed, "answer"),
        "\xff\xfe.html", crc32Of(renamed)) << QStringLiteral("Новое.html");
    RawEntry flagged = withUnicodePath(stored(QStringLiteral("Новое.html").toUtf8(), "answer"), utf8,
        crc32Of(QStringLiteral("Новое.html").toUtf8()));
    // Bit 11 says that the header name is UTF-8 already. The checksum fits here, so only this flag
    // can be the reason to leave the field aside.
    flagged.flags = 0x0800;
    QTest::newRow("a header name with the UTF-8 flag keeps its own name")
        << flagged << QStringLiteral("Новое.html");
}

void TestArchive::extractTakesUnicodePathNames()
{
    QFETCH(RawEntry, entry);
    QFETCH(QString, unpackedName);
    QTemporaryDir work;
    QString const archive = work.filePath(QStringLiteral("a.zip"));
    QVERIFY(writeRawArchive(archive, { entry }));
    QString const target = work.filePath(QStringLiteral("out"));
    QVERIFY(extract(archive, target));
    // Exactly one name may appear, so a file unpacked under both names would fail here.
    QCOMPARE(entriesOf(target), QStringList { unpackedName });
    QCOMPARE(fileBytes(target + QLatin1Char('/') + unpackedName), QByteArray("answer"));
}

void TestArchive::extractRefusesFileOverFolderOfTarget()
{
    QTemporaryDir work;
    QString const archive = work.filePath(QStringLiteral("a.zip"));
    // "keep.txt" comes first on purpose: it can be replaced without trouble, and only the second
    // entry meets a folder of its name. The older "keep.txt" must be intact all the same.
    QVERIFY(writeRawArchive(archive, { stored("keep.txt", "new"), stored("sub", "file") }));
    QString const target = work.filePath(QStringLiteral("target"));
    QVERIFY(writeFile(target + QStringLiteral("/keep.txt"), "kept"));
    QVERIFY(writeFile(target + QStringLiteral("/sub/old.txt"), "old"));
    QStringList const before = entriesAndBytes(work.path());
    QVERIFY(!extract(archive, target));
    QCOMPARE(entriesAndBytes(work.path()), before);
}

void TestArchive::extractWithinLimitsUnpacksEverything_data()
{
    QTest::addColumn<QList<RawEntry>>("entries");
    QTest::addColumn<ExtractLimits>("limits");
    ExtractLimits threeEntries;
    // Limits are inclusive: three entries pass with a limit of 3, and below, 3 * 400 bytes pass
    // with a limit of 1200.
    threeEntries.entries = 3;
    QTest::newRow("as many entries as allowed")
        << QList<RawEntry> { stored("a.txt", "a"), stored("b.txt", "b"), stored("c.txt", "c") }
        << threeEntries;
    ExtractLimits twelveHundredBytes;
    twelveHundredBytes.totalBytes = 1200;
    QTest::newRow("entries that fill the allowed size exactly")
        << QList<RawEntry> { stored("a.txt", QByteArray(400, 'a')), stored("b.txt", QByteArray(400, 'b')),
               stored("c.txt", QByteArray(400, 'c')) }
        << twelveHundredBytes;
    // 1 MiB of zeros packs to about a thousandth of its size. A high ratio alone must not refuse
    // an entry this small.
    QTest::newRow("zeros expanding a thousand times in an entry below the checked size")
        << QList<RawEntry> { deflated("zeros.bin", QByteArray(1 << 20, '\0')) } << ExtractLimits();
    QTest::newRow("a folder entry, a file in it and one replacing an older file") << QList<RawEntry> {
        stored("sub/", QByteArray()), stored("sub/a.txt", "a"), stored("keep.txt", "new")
    } << ExtractLimits();
}

void TestArchive::extractWithinLimitsUnpacksEverything()
{
    QFETCH(QList<RawEntry>, entries);
    QFETCH(ExtractLimits, limits);
    QTemporaryDir work;
    QString const archive = work.filePath(QStringLiteral("a.zip"));
    QVERIFY(writeRawArchive(archive, entries));
    QString const target = work.filePath(QStringLiteral("out"));
    // The target holds an older file in each row, but only the last row has an entry that replaces
    // it.
    QVERIFY(writeFile(target + QStringLiteral("/keep.txt"), "kept"));
    QVERIFY(extract(archive, target, limits));
    for (RawEntry const& entry : entries) {
        QString const path = target + QLatin1Char('/') + QString::fromUtf8(entry.name);
        if (entry.name.endsWith('/'))
            QVERIFY(QFileInfo(path).isDir());
        else
            QCOMPARE(fileBytes(path), entry.content);
    }
    // Files with this in their names would be leftovers of the unpacking; none may stay after a
    // success.
    QVERIFY(entriesOf(target).filter(QStringLiteral(".unpacking")).isEmpty());
}

void TestArchive::extractFailureLeavesTargetAsItWas_data()
{
    QTest::addColumn<QList<RawEntry>>("entries");
    QTest::addColumn<ExtractLimits>("limits");
    // Placed before the faulty entry in nearly all rows, so that an older file would already have
    // been replaced if entries went straight into the target.
    RawEntry const replacing = stored("keep.txt", "new");
    QList<RawEntry> manyEntries;
    // The loop includes the limit itself and so makes one entry too many: a limit of 3 would give
    // the four names 0 to 3.
    for (int i = 0; i <= maxExtractedEntries; ++i)
        manyEntries << stored(QByteArray::number(i) + ".txt", QByteArray());
    QTest::newRow("one entry more than allowed") << manyEntries << ExtractLimits();

    RawEntry const bomb = deflated("zeros.bin", QByteArray(40 << 20, '\0'));
    // Checks the row and not the library: the entry has to pass both thresholds, or the test would
    // expect a refusal for which there is no reason. Deflate can reach a ratio of about 1032 at
    // best, so the margin is small.
    QVERIFY2(bomb.claimedSize > maxExpansionRatio * bomb.data.size(), "zeros do not pack tightly enough");
    QVERIFY(bomb.claimedSize > expansionCheckedBytes);
    QTest::newRow("zeros expanding over a thousand times")
        << QList<RawEntry> { replacing, bomb } << ExtractLimits();

    ExtractLimits kilobyte;
    // The sizes add up to 3 + 400 + 400 = 803 after the second large entry and to 1203 after the
    // third. No single entry is too large; only the sum is.
    kilobyte.totalBytes = 1000;
    QTest::newRow("entries together larger than allowed") << QList<RawEntry> { replacing,
        stored("a.txt", QByteArray(400, 'a')), stored("b.txt", QByteArray(400, 'b')),
        stored("c.txt", QByteArray(400, 'c')) } << kilobyte;

    // The packed size in the header is still 4096, so the two sizes contradict each other for an
    // entry stored without packing.
    RawEntry claimsLess = stored("lying.bin", randomBytes(4096));
    claimsLess.claimedSize = 100;
    QTest::newRow("an entry holding more bytes than it claims")
        << QList<RawEntry> { replacing, claimsLess } << ExtractLimits();
    // Limits counted from headers would see 100 bytes where 65536 come out, so the bytes really
    // unpacked have to be counted too.
    RawEntry deflatedClaimsLess = deflated("lying.bin", QByteArray(64 * 1024, 'x'));
    deflatedClaimsLess.claimedSize = 100;
    QTest::newRow("a packed entry holding more bytes than it claims")
        << QList<RawEntry> { replacing, deflatedClaimsLess } << ExtractLimits();
    // The checksum fits the 4096 bytes that come out, so only the missing second half of the
    // claimed 8192 tells that something is wrong.
    RawEntry claimsMore = deflated("lying.bin", QByteArray(4096, 'x'));
    claimsMore.claimedSize = 8192;
    QTest::newRow("an entry holding fewer bytes than it claims")
        << QList<RawEntry> { replacing, claimsMore } << ExtractLimits();
    RawEntry damaged = deflated("damaged.bin", QByteArray(4096, 'x'));
    // The length stays the same, so the headers look right and the damage shows only while the
    // data is unpacked, after a good entry has been dealt with.
    damaged.data = randomBytes(damaged.data.size());
    QTest::newRow("a damaged entry after good ones")
        << QList<RawEntry> { replacing, damaged } << ExtractLimits();

    // The length 9 is given because a QByteArray made from the literal alone would end at the NUL,
    // leaving the harmless name "good".
    QTest::newRow("a name holding a NUL character")
        << QList<RawEntry> { replacing, stored(QByteArray("good\0.txt", 9), "bad") } << ExtractLimits();
    QTest::newRow("a Unicode Path name holding a NUL character") << QList<RawEntry> { replacing,
        withUnicodePath(stored("good.txt", "bad"), QByteArray("good\0.txt", 9), crc32Of("good.txt")) }
                                                                 << ExtractLimits();
    // The header name is harmless and the checksum fits, so the name from the field is the one
    // used. It must pass the same checks as a header name.
    QTest::newRow("a Unicode Path name climbing out with ..") << QList<RawEntry> { replacing,
        withUnicodePath(stored("escaped.txt", "bad"), "../escaped.txt", crc32Of("escaped.txt")) }
                                                              << ExtractLimits();
    QTest::newRow("a file standing where a later entry needs a folder")
        << QList<RawEntry> { replacing, stored("conflict", "file"), stored("conflict/inner.txt", "inner") }
        << ExtractLimits();
    // The two orders are separate rows because the conflict shows at a different moment: here the
    // folder is there first, above the file is.
    QTest::newRow("a folder entry and then a file of the same name")
        << QList<RawEntry> { replacing, stored("conflict/", QByteArray()), stored("conflict", "file") }
        << ExtractLimits();
}

void TestArchive::extractFailureLeavesTargetAsItWas()
{
    QFETCH(QList<RawEntry>, entries);
    QFETCH(ExtractLimits, limits);
    QTemporaryDir work;
    QString const archive = work.filePath(QStringLiteral("a.zip"));
    QVERIFY(writeRawArchive(archive, entries));
    QString const target = work.filePath(QStringLiteral("target"));
    QVERIFY(writeFile(target + QStringLiteral("/keep.txt"), "kept"));
    // No entry touches this file. It shows whether an undone extraction also spares what was in
    // the target's subfolders.
    QVERIFY(writeFile(target + QStringLiteral("/sub/old.txt"), "old"));
    QStringList const before = entriesAndBytes(work.path());

    QVERIFY(!extract(archive, target, limits));
    QCOMPARE(entriesAndBytes(work.path()), before);
    // Unpacked into a missing folder, the folders it makes go again.
    QString const missing = work.filePath(QStringLiteral("missing/target"));
    QVERIFY(!extract(archive, missing, limits));
    QCOMPARE(entriesAndBytes(work.path()), before);
}

void TestArchive::extractRefusesMoreThanTheDiskHolds()
{
    SmallDisk disk(64);
    if (!disk.isMounted())
        QSKIP("mounting a small tmpfs is not allowed here, so a small free space cannot be arranged");
    QTemporaryDir work;
    QString const archive = work.filePath(QStringLiteral("a.zip"));
    // 256 KiB of zeros pack into well under a kilobyte, so the archive gives no hint of its need;
    // the unpacked size has to be compared with the free space.
    QVERIFY(writeRawArchive(archive, { deflated("zeros.bin", QByteArray(256 * 1024, '\0')) }));
    QVERIFY(!extract(archive, disk.filePath(QStringLiteral("out"))));
    QVERIFY(entriesOf(disk.path()).isEmpty());
    // The same archive unpacks where there is room, which shows that the refusal above was due to
    // the disk.
    QVERIFY(extract(archive, work.filePath(QStringLiteral("out"))));
}

// In each row the first entry is acceptable by itself and the last one clashes with it. The test
// depends on this order when it asks which entry was refused.
void TestArchive::extractRefusesNamesWindowsTakesForOne_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::newRow("two file names differing in letter case")
        << QList<Entry> { { QStringLiteral("Doc.txt"), "first" }, { QStringLiteral("doc.txt"), "second" } };
    QTest::newRow("two Cyrillic names differing in letter case")
        << QList<Entry> { { QStringLiteral("Ответ.html"), "first" },
               { QStringLiteral("ОТВЕТ.html"), "second" } };
    QTest::newRow("a name and the same with a trailing dot")
        << QList<Entry> { { QStringLiteral("a"), "first" }, { QStringLiteral("a."), "second" } };
    QTest::newRow("a name and the same with a trailing space")
        << QList<Entry> { { QStringLiteral("a"), "first" }, { QStringLiteral("a "), "second" } };
    // The files differ here and only their folders clash, so folders implied by a path have to be
    // compared as well as full names.
    QTest::newRow("two folders differing in letter case")
        << QList<Entry> { { QStringLiteral("Sub/a.txt"), "a" }, { QStringLiteral("sub/b.txt"), "b" } };
    QTest::newRow("a folder entry and a file below it in the other case")
        << QList<Entry> { { QStringLiteral("Sub/"), "" }, { QStringLiteral("sub/a.txt"), "a" } };
    QTest::newRow("a file and a folder of one name in two cases")
        << QList<Entry> { { QStringLiteral("a"), "file" }, { QStringLiteral("A/x.txt"), "x" } };
    QTest::newRow("a deeper folder differing in letter case")
        << QList<Entry> { { QStringLiteral("sub/Deep/a.txt"), "a" },
               { QStringLiteral("sub/deep/b.txt"), "b" } };
}

void TestArchive::extractRefusesNamesWindowsTakesForOne()
{
    QFETCH(QList<Entry>, entries);
    QTemporaryDir work;
    QString const archive = work.filePath(QStringLiteral("a.zip"));
    QVERIFY(makeArchive(archive, entries));
    QString const target = work.filePath(QStringLiteral("target"));
    QVERIFY(writeFile(target + QStringLiteral("/keep.txt"), "kept"));
    QStringList const before = entriesAndBytes(work.path());
    QVERIFY(!extract(archive, target));
    QCOMPARE(entriesAndBytes(work.path()), before);
    QString entryName;
    // extract() only says that it failed. checkArchive() is asked as well, to make sure that the
    // name was the reason.
    QCOMPARE(checkArchive(archive, target, ExtractLimits(), &entryName), ArchiveCheck::UnsafeEntry);
    QCOMPARE(entryName, entries.last().name);
}

// Each row is one name that Windows would refuse, shorten or read as something else than a file in
// the folder. They are refused on each platform, so that an archive gives the same result
// everywhere.
void TestArchive::extractRefusesNamesWindowsWouldChange_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a trailing dot") << QStringLiteral("Ответ.html.");
    QTest::newRow("a trailing space") << QStringLiteral("Ответ.html ");
    QTest::newRow("a folder with a trailing dot") << QStringLiteral("sub./a.txt");
    QTest::newRow("a folder entry with a trailing space") << QStringLiteral("sub /");
    // Windows reserves device names whatever extension follows, so looking for "con" alone would
    // miss this one. The next row has a device name in capitals and as a folder.
    QTest::newRow("a device name with an extension") << QStringLiteral("con.txt");
    QTest::newRow("a device name as a folder") << QStringLiteral("LPT1/a.txt");
    QTest::newRow("a colon naming a stream") << QStringLiteral("a.txt:stream");
    QTest::newRow("a question mark") << QStringLiteral("what?.txt");
    QTest::newRow("an asterisk") << QStringLiteral("a*b.txt");
    QTest::newRow("angle brackets") << QStringLiteral("<a>.txt");
    QTest::newRow("a double quote") << QStringLiteral("\"a\".txt");
    QTest::newRow("a vertical bar") << QStringLiteral("a|b.txt");
}

void TestArchive::extractRefusesNamesWindowsWouldChange()
{
    QFETCH(QString, name);
    QTemporaryDir work;
    QString const archive = work.filePath(QStringLiteral("a.zip"));
    // The good entry stands first, so the reported name below can only be right if the check went
    // on past it.
    QVERIFY(makeArchive(archive, { { QStringLiteral("good.txt"), "good" }, { name, "bad" } }));
    QString const target = work.filePath(QStringLiteral("target"));
    QVERIFY(writeFile(target + QStringLiteral("/keep.txt"), "kept"));
    QStringList const before = entriesAndBytes(work.path());
    QVERIFY(!extract(archive, target));
    QCOMPARE(entriesAndBytes(work.path()), before);
    QString entryName;
    QCOMPARE(checkArchive(archive, target, ExtractLimits(), &entryName), ArchiveCheck::UnsafeEntry);
    QCOMPARE(entryName, name);
}

// The other side of the clash check: these names are close to each other but distinct on Windows,
// and refusing them would reject honest archives.
void TestArchive::extractKeepsNamesWindowsTellsApart_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::newRow("names differing by an inner dot")
        << QList<Entry> { { QStringLiteral("a.b.txt"), "1" }, { QStringLiteral("ab.txt"), "2" } };
    QTest::newRow("names differing in a letter, not its case")
        << QList<Entry> { { QStringLiteral("Ответ.html"), "1" }, { QStringLiteral("Ответы.html"), "2" } };
    // A folder met again in the same spelling is no clash; only a second spelling is.
    QTest::newRow("one folder spelled alike in every entry") << QList<Entry> { { QStringLiteral("Sub/"), "" },
        { QStringLiteral("Sub/a.txt"), "1" }, { QStringLiteral("Sub/b.txt"), "2" } };
    // "x.txt" and "X.txt" would clash in one folder. Here they lie in two, so the comparison must
    // take in the folder as well.
    QTest::newRow("files of one name in two folders")
        << QList<Entry> { { QStringLiteral("a/x.txt"), "1" }, { QStringLiteral("b/X.txt"), "2" } };
}

void TestArchive::extractKeepsNamesWindowsTellsApart()
{
    QFETCH(QList<Entry>, entries);
    QTemporaryDir work;
    QString const archive = work.filePath(QStringLiteral("a.zip"));
    QVERIFY(makeArchive(archive, entries));
    QString const target = work.filePath(QStringLiteral("target"));
    QVERIFY(extract(archive, target));
    for (Entry const& entry : entries) {
        QString const path = target + QLatin1Char('/') + entry.name;
        // A name ending in a slash is a folder entry and has no bytes to compare.
        if (entry.name.endsWith(QLatin1Char('/')))
            QVERIFY(QFileInfo(path).isDir());
        else
            QCOMPARE(fileBytes(path), entry.content);
    }
}

// The names here are those of the target folder, not of entries. Each is missing, so extract()
// would have to make it, and Windows would give it another name or take it for a device.
void TestArchive::extractMakesNoFolderWindowsWouldNameOtherwise_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("a missing folder with a trailing dot") << QStringLiteral("out.");
    QTest::newRow("a missing folder with a trailing space") << QStringLiteral("out ");
    QTest::newRow("a missing folder with a trailing dot above it") << QStringLiteral("new./out");
    QTest::newRow("a missing folder named like a device") << QStringLiteral("aux");
}

void TestArchive::extractMakesNoFolderWindowsWouldNameOtherwise()
{
    QFETCH(QString, folder);
    QTemporaryDir work;
    QString const archive = work.filePath(QStringLiteral("a.zip"));
    QVERIFY(makeArchive(archive, { { QStringLiteral("good.txt"), "good" } }));
    // The tree must stay the same down to folders: neither the target nor a missing folder above
    // it may have been made.
    QStringList const before = entriesAndBytes(work.path());
    QVERIFY(!extract(archive, work.filePath(folder)));
    QCOMPARE(entriesAndBytes(work.path()), before);
    // Shows that the archive itself is good, so the refusal was due to the folder's name.
    QVERIFY(extract(archive, work.filePath(QStringLiteral("out"))));
}

// With neither flag nor field, the encoding has to be told from the bytes, and being valid UTF-8
// is not enough. "рак" in code page 866 is E0 A0 AA, which is also valid UTF-8 for U+082A, a
// Samaritan sign, yet must be read as Russian.
void TestArchive::extractReadsBareNamesAsTheirToolWroteThem_data()
{
    QTest::addColumn<QByteArray>("nameBytes");
    QTest::addColumn<QString>("name");
    QTextCodec* const ibm866 = QTextCodec::codecForName("IBM 866");
    QTest::newRow("a Russian name as Debian's zip writes it, in UTF-8")
        << QStringLiteral("Ответ.html").toUtf8() << QStringLiteral("Ответ.html");
    QTest::newRow("a Russian name with a folder, in UTF-8")
        << QStringLiteral("Раздел/Кейс1 Ответ.html").toUtf8() << QStringLiteral("Раздел/Кейс1 Ответ.html");
    QTest::newRow("a name with a Latin letter beyond ASCII, in UTF-8")
        << QStringLiteral("Café.txt").toUtf8() << QStringLiteral("Café.txt");
    // ASCII bytes mean the same in both encodings, so this name must come out alike whichever is
    // chosen.
    QTest::newRow("a name of ASCII alone") << QByteArray("plain.txt") << QStringLiteral("plain.txt");
    // Each of these, in code page 866, must stay in it: some are valid UTF-8 for other scripts.
    for (QString const& russian : { QStringLiteral("Ответ.html"), QStringLiteral("Петров Пётр"),
             QStringLiteral("рак"), QStringLiteral("ученик"), QStringLiteral("Раздел.kvsol"),
             QStringLiteral("Кейс1 Вопрос.html"), QStringLiteral("ёж и ель"), QStringLiteral("Итоги"),
             QStringLiteral("река"), QStringLiteral("ПРОВЕРКА"), QStringLiteral("Шрифт №5") })
        QTest::newRow(qPrintable(QStringLiteral("\"%1\" in code page 866").arg(russian)))
            << ibm866->fromUnicode(russian) << russian;
}

void TestArchive::extractReadsBareNamesAsTheirToolWroteThem()
{
    QFETCH(QByteArray, nameBytes);
    QFETCH(QString, name);
    QTemporaryDir work;
    QString const archive = work.filePath(QStringLiteral("a.zip"));
    QVERIFY(makeBareNameArchive(archive, nameBytes));
    QString const target = work.filePath(QStringLiteral("target"));
    QVERIFY(extract(archive, target));
    // Compares paths relative to the target, so a folder within the name is checked too, and a
    // second file would fail the test.
    QCOMPARE(fileNamesBelow(target), QStringList { name });
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
