// The built KXDAT2CSV program, started as the import starts it: one
// argument, the input path; success is seen by the CSV beside the input.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

const QString Program = QStringLiteral(VELTO_BIN_DIR "/KXDAT2CSV");
const QString Fixtures = QStringLiteral(VELTO_TEST_DIR "/fixtures");

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
};

ProgramRun runProgram(const QStringList& args, const QString& lcAll = QStringLiteral("C"))
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), lcAll);
    p.setProcessEnvironment(env);
    p.start(Program, args);
    ProgramRun r;
    if (!p.waitForStarted(10000))
        return r;
    r.finished = p.waitForFinished(30000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

} // namespace

TEST(Kxdat2CsvProgram, WritesTheCsvBesideTheInput)
{
    QTemporaryDir dir;
    // A name with a blank, a quote and shell characters arrives as one
    // argument and stays one file name.
    const QString in = dir.filePath(QStringLiteral("job 1 \"$(touch x)\".KXDAT"));
    const QString out = dir.filePath(QStringLiteral("job 1 \"$(touch x)\".csv"));
    ASSERT_TRUE(QFile::copy(Fixtures + "/job.kxdat", in));
    // A stale CSV of an earlier run is replaced.
    {
        QFile stale(out);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
    }
    const ProgramRun r = runProgram({in, QStringLiteral("ignored")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(readAll(out), readAll(Fixtures + "/job.expected.csv"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(Kxdat2CsvProgram, LengthsCarryTheSystemDecimalSeparator)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("job.kxdat"));
    ASSERT_TRUE(QFile::copy(Fixtures + "/job.kxdat", in));
    const ProgramRun r = runProgram({in}, QStringLiteral("de_DE.UTF-8"));
    ASSERT_TRUE(r.finished);
    QByteArray expected = readAll(Fixtures + "/job.expected.csv");
    // The fixture's texts hold no point, so every point of the rows is a
    // length's separator, which a German locale makes a comma.
    const qsizetype rows = expected.indexOf("\r\n");
    expected = expected.left(rows) + expected.mid(rows).replace('.', ',');
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("job.csv"))), expected);
}

TEST(Kxdat2CsvProgram, QuietOutcomesEndByThemselves)
{
    // Without a parameter nothing is converted and nothing is shown.
    ProgramRun r = runProgram({});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);

    // Missing input: the stale CSV is deleted all the same, no new one
    // appears, and no message holds the program open.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("gone.csv"));
    {
        QFile stale(out);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
    }
    r = runProgram({dir.filePath(QStringLiteral("gone.kxdat"))});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(QFile::exists(out));

    // Records but no part: no CSV and no message.
    const QString in = dir.filePath(QStringLiteral("empty.kxdat"));
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("HDR1,A,B\r\nCTL1,M,M,N\r\nEND\r\n");
    }
    r = runProgram({in});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("empty.csv"))));
}
