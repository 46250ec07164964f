// The converter's window driven in-process: its messages are answered by
// the hook, so failures can be checked without a modal box.

#include "tools/kxdat2csv/KonvKXDAT.h"

#include "platform/SafeFile.h"
#include "tools/kxdat2csv/Konv2CSV.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Message {
    QString caption;
    QString text;
};

class KonvWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        velto::TForm1::SetMessageHook([this](const QString& c, const QString& t) {
            messages.push_back({c, t});
        });
    }
    void TearDown() override { velto::TForm1::SetMessageHook({}); }

    void write(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    std::vector<Message> messages;
    QTemporaryDir dir;
};

} // namespace

TEST_F(KonvWindow, ShowsItsPathsAndClosesASecondLater)
{
    const QString in = dir.filePath(QStringLiteral("job.kxdat"));
    write(in, "PRT1,1\r\n");
    velto::TForm1 form(in.toStdString());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("KXDAT => CSV Convertion V1.0.0.0"));
    EXPECT_EQ(form.size(), QSize(358, 180));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Convertion of the KXDAT file"));
    EXPECT_TRUE(form.Label1->font().bold());
    EXPECT_EQ(form.Label1->font().pixelSize(), 19);
    form.show();
    QElapsedTimer activated;
    activated.start();
    form.FormActivate();
    EXPECT_EQ(form.Label2->text(), in);
    EXPECT_EQ(form.Label3->text(), dir.filePath(QStringLiteral("job.csv")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("job.csv"))));
    EXPECT_TRUE(messages.empty());
    // A second activation (a closed message box, a click) converts nothing.
    QFile::remove(dir.filePath(QStringLiteral("job.csv")));
    form.FormActivate();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("job.csv"))));

    // The window stays up for a second after converting, then closes
    // itself (a coarse timer may fire up to 5 % early).
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 3000));
    EXPECT_GE(activated.elapsed(), 900);
}

TEST_F(KonvWindow, ReportsReadAndWriteFailures)
{
    // A part record before any part: "Import error in" with the input.
    const QString bad = dir.filePath(QStringLiteral("bad.kxdat"));
    write(bad, "PRT2,0,a,b,c\r\nPRT1,1\r\n");
    {
        velto::TForm1 form(bad.toStdString());
        form.FormActivate();
    }
    // An input named .csv would be its own output: refused, and kept.
    const QString self = dir.filePath(QStringLiteral("self.csv"));
    write(self, "PRT1,1\r\n");
    {
        velto::TForm1 form(self.toStdString());
        form.FormActivate();
    }
    // The output name is taken by a folder: "Not able to create".
    const QString blocked = dir.filePath(QStringLiteral("blocked.kxdat"));
    write(blocked, "PRT1,1\r\n");
    QDir(dir.path()).mkpath(QStringLiteral("blocked.csv/sub"));
    {
        velto::TForm1 form(blocked.toStdString());
        form.FormActivate();
    }

    // Lines ended with CR alone: "No records in" with the input, no CSV.
    const QString cr = dir.filePath(QStringLiteral("cr.kxdat"));
    write(cr, "HDR1,A,JOB\rCTL1,M,M,N\rPRT1,1,0,10,20\r");
    {
        velto::TForm1 form(cr.toStdString());
        form.FormActivate();
    }

    // A pipe or a folder where the input belongs is an input that cannot
    // be opened: "Import error in", at once, and no CSV.
    const QString pipe = dir.filePath(QStringLiteral("pipe.kxdat"));
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.kxdat"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& input : {pipe, folder}) {
        velto::TForm1 form(input.toStdString());
        form.FormActivate();
    }

    ASSERT_EQ(messages.size(), 6u);
    for (const Message& m : messages)
        EXPECT_EQ(m.caption, QStringLiteral("ERROR"));
    EXPECT_EQ(messages[4].text, QStringLiteral("Import error in \"%1\"").arg(pipe));
    EXPECT_EQ(messages[5].text, QStringLiteral("Import error in \"%1\"").arg(folder));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pipe.csv"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("folder.csv"))));
    EXPECT_EQ(messages[0].text, QStringLiteral("Import error in \"%1\"").arg(bad));
    EXPECT_EQ(messages[1].text, QStringLiteral("Import error in \"%1\"").arg(self));
    EXPECT_EQ(messages[2].text,
              QStringLiteral("Not able to create \"%1\"").arg(dir.filePath(QStringLiteral("blocked.csv"))));
    EXPECT_EQ(messages[3].text, QStringLiteral("No records in \"%1\"").arg(cr));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bad.csv"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("cr.csv"))));
    QFile kept(self);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("PRT1,1\r\n"));
}

// Only a plain file that may be written is written over at the CSV's name:
// a pipe, a link to a device, a folder and a write-protected file there stay
// as they are (never removed, never opened), and the user is told that the
// CSV cannot be created.
TEST_F(KonvWindow, KxdatCsvOnlyOverAPlainFile)
{
    const std::string base = dir.path().toStdString() + "/";
    struct Node {
        const char* name;
        std::function<bool(const std::string&)> make;
        std::function<bool(const struct stat&)> kind; // what lstat sees at the name
    };
    const Node nodes[] = {
        {"pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
         [](const struct stat& st) { return S_ISFIFO(st.st_mode); }},
        {"device link", [](const std::string& p) { return ::symlink("/dev/null", p.c_str()) == 0; },
         [](const struct stat& st) { return S_ISLNK(st.st_mode); }},
        {"folder", [](const std::string& p) { return QDir().mkpath(QString::fromStdString(p + "/kept")); },
         [](const struct stat& st) { return S_ISDIR(st.st_mode); }},
        // A CSV its owner protected against writing (root may write it all
        // the same, so the mode decides).
        {"protected",
         [](const std::string& p) {
             {
                 QFile f(QString::fromStdString(p));
                 if (!f.open(QIODevice::WriteOnly) || f.write("old") != 3)
                     return false;
             }
             return ::chmod(p.c_str(), 0444) == 0;
         },
         [](const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & 07777) == 0444; }},
    };
    for (const Node& n : nodes) {
        SCOPED_TRACE(n.name);
        messages.clear();
        const std::string in = base + n.name + ".kxdat";
        const std::string csv = base + n.name + ".csv";
        write(QString::fromStdString(in), "PRT1,1\r\n");
        ASSERT_TRUE(n.make(csv));
        struct stat before {};
        ASSERT_EQ(::lstat(csv.c_str(), &before), 0);
        {
            velto::TForm1 form(in);
            form.FormActivate();
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, QStringLiteral("ERROR"));
        EXPECT_EQ(messages[0].text, QStringLiteral("Not able to create \"%1\"").arg(QString::fromStdString(csv)));
        struct stat after {};
        ASSERT_EQ(::lstat(csv.c_str(), &after), 0);
        EXPECT_TRUE(n.kind(after));
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    // The link still leads to the device, the folder keeps what it held.
    char target[64] = {};
    ASSERT_GT(::readlink((base + "device link.csv").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "/dev/null");
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
    EXPECT_TRUE(QDir(QString::fromStdString(base + "folder.csv/kept")).exists());
    QFile kept(QString::fromStdString(base + "protected.csv"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    // No temporary file is left beside them: the inputs and the four nodes.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
              8);
}

// An input larger than the bound of the program's readers is refused by its
// size, before a byte of it is read: "Import error in", and no CSV.
TEST_F(KonvWindow, AnInputBeyondTheReadersBoundIsRefused)
{
    static_assert(velto::KxMaxInputBytes == velto::MaxReadFileBytes);
    const std::string in = dir.path().toStdString() + "/big.kxdat";
    const std::string csv = dir.path().toStdString() + "/big.csv";
    // A sparse file: a part record, then nothing (NUL bytes) beyond the bound.
    write(QString::fromStdString(in), "PRT1,1\n");
    ASSERT_EQ(::truncate(in.c_str(), velto::KxMaxInputBytes + 1), 0);
    // Refused as an input that cannot be opened: one that was read would
    // fail on its NUL bytes instead.
    EXPECT_EQ(velto::ConvertKxdatFile(in, csv), velto::KxdatResult::OpenFailed);
    {
        velto::TForm1 form(in);
        form.FormActivate();
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Import error in \"%1\"").arg(QString::fromStdString(in)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(csv)));
    // One byte less is within the bound: read (and refused for its NUL bytes).
    ASSERT_EQ(::truncate(in.c_str(), velto::KxMaxInputBytes), 0);
    EXPECT_EQ(velto::ConvertKxdatFile(in, csv), velto::KxdatResult::ReadFailed);
}

// 64 MB of text without a line feed hold no record: the import error, as
// for any input the converter cannot read, and no CSV. Records glued into
// one line by CRs alone are told as such, however long the line.
TEST_F(KonvWindow, SixtyFourMegabytesWithoutALineFeedEndWithAMessage)
{
    struct Case {
        const char* name;
        QByteArray repeated;
        QString message;
    };
    const Case cases[] = {
        {"text", "x", QStringLiteral("Import error in")},
        {"a part whose last field runs on", "PRT1,1,0,10,20,0,a,b,1,", QStringLiteral("Import error in")},
        {"records ended with CR alone", "PRT1,1,0,10,20\r", QStringLiteral("No records in")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const QString in = dir.filePath(QStringLiteral("big.kxdat"));
        QByteArray bytes = c.repeated.repeated(static_cast<qsizetype>(velto::KxMaxInputBytes) / c.repeated.size());
        bytes.append(QByteArray(static_cast<qsizetype>(velto::KxMaxInputBytes) - bytes.size(), 'x'));
        write(in, bytes);
        {
            velto::TForm1 form(in.toStdString());
            form.FormActivate();
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, QStringLiteral("ERROR"));
        EXPECT_EQ(messages[0].text, QStringLiteral("%1 \"%2\"").arg(c.message, in));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("big.csv"))));
    }
}
