// The journal's database store against real databases: SQLite files in scratch
// folders and a PostgreSQL server the test starts itself.
#include "TempPostgres.h"
#include "journal/JournalStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>

using namespace zet;
using zet::test::TempPostgres;

namespace {

const Instrument kZet71{QStringLiteral("ЗЕТ 71"), QStringLiteral("1234")};

JournalEntry entry(int n, const QDateTime &time = QDateTime::currentDateTime(),
                   const QString &page = QStringLiteral("ТКС"), const Instrument &i = kZet71)
{
    JournalEntry e;
    e.time = time;
    e.instrument = i;
    e.page = page;
    e.address = 3;
    e.button = QStringLiteral("Сохранение параметров");
    e.code = 12;
    e.parameters = QString::number(n);
    e.status = 0x01;
    return e;
}

// The test's own connection, to see what is in the database without the store.
class Sql {
public:
    explicit Sql(const QString &location)
    {
        const JournalLocation w = *JournalLocation::parse(location, nullptr);
        db_ = QSqlDatabase::addDatabase(w.kind == JournalLocation::Sqlite ? "QSQLITE" : "QPSQL",
                                        name_);
        db_.setDatabaseName(w.kind == JournalLocation::Sqlite ? w.file : w.database);
        db_.setHostName(w.host);
        db_.setPort(w.port);
        db_.setUserName(w.user);
        db_.setPassword(TempPostgres::kPassword);
        db_.open();
    }
    ~Sql()
    {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    QVariant value(const QString &sql)
    {
        QSqlQuery q(db_);
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    bool exec(const QString &sql) { return QSqlQuery(db_).exec(sql); }

private:
    QString name_ = QUuid::createUuid().toString();
    QSqlDatabase db_;
};

QByteArray bytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the store reported, in the order it came.
struct Seen {
    explicit Seen(JournalStore &s)
    {
        QObject::connect(&s, &JournalStore::confirmed, [this](QUuid id) { confirmed << id; });
        QObject::connect(&s, &JournalStore::deferred, [this](QUuid id) { deferred << id; });
        QObject::connect(&s, &JournalStore::stateSaved, [this](QUuid id) { saved << id; });
        QObject::connect(&s, &JournalStore::failed, [this](QUuid id, QString m) {
            failed << id;
            messages << m;
        });
        QObject::connect(&s, &JournalStore::waitingChanged, [this](int n) { waiting << n; });
        QObject::connect(&s, &JournalStore::problemChanged,
                         [this](QString m) { messages << m; });
    }
    QList<QUuid> confirmed, deferred, failed, saved;
    QList<int> waiting;
    QStringList messages;
};

// One server for the binary, stopped after the last test.
TempPostgres *sharedServer = nullptr;
struct ServerEnvironment : ::testing::Environment {
    void TearDown() override
    {
        delete sharedServer;
        sharedServer = nullptr;
    }
};
[[maybe_unused]] auto *const registered =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

enum class Backend { Sqlite, Postgres };

// A fresh journal on either kind of database.
class StoreOn : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Sqlite) {
            location = dir.filePath("journal.sqlite");
            return;
        }
        NEED_POSTGRES();
        static int databases = 0;
        if (!sharedServer)
            sharedServer = new TempPostgres;
        QString error;
        ASSERT_TRUE(sharedServer->start(&error)) << error.toStdString();
        const QString name = QStringLiteral("journal%1").arg(++databases);
        ASSERT_TRUE(sharedServer->createDatabase(name, &error)) << error.toStdString();
        location = sharedServer->url(name);
    }
    JournalStore::Options options(const QString &engineer = "Иванов") const
    {
        JournalStore::Options o;
        o.location = location;
        o.engineer = engineer;
        o.password = TempPostgres::kPassword;
        o.outbox = dir.filePath("outbox.sqlite");
        o.retryMs = 200;
        return o;
    }
    // A copy of this test binary writing `lines` lines as `engineer`.
    void startChild(QProcess &child, const QString &engineer, int lines) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZET_CHILD_LOCATION", location);
        env.insert("ZET_CHILD_ENGINEER", engineer);
        env.insert("ZET_CHILD_OUTBOX", dir.filePath(engineer + ".outbox"));
        env.insert("ZET_CHILD_LINES", QString::number(lines));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=StoreChild.DISABLED_Writes"});
    }
    QTemporaryDir dir;
    QString location;
};

} // namespace

TEST(StoreChild, DISABLED_Writes)
{
    const QString location = qEnvironmentVariable("ZET_CHILD_LOCATION");
    if (location.isEmpty())
        GTEST_SKIP();
    JournalStore::Options o;
    o.location = location;
    o.engineer = qEnvironmentVariable("ZET_CHILD_ENGINEER");
    o.password = TempPostgres::kPassword;
    o.outbox = qEnvironmentVariable("ZET_CHILD_OUTBOX");
    const int lines = qEnvironmentVariableIntValue("ZET_CHILD_LINES");
    JournalStore store(o);
    Seen seen(store);
    for (int i = 0; i < lines; ++i)
        store.append(entry(i));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return seen.confirmed.size() == lines || !seen.failed.isEmpty(); }, 120000));
    ASSERT_EQ(seen.confirmed.size(), lines) << seen.messages.join('\n').toStdString();
}

TEST_P(StoreOn, TwoProcessesWritingAThousandLinesEachLoseNoneAndDoubleNone)
{
    QProcess a, b;
    startChild(a, "A", 1000);
    startChild(b, "B", 1000);
    for (QProcess *p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    Sql sql(location);
    EXPECT_EQ(sql.value("SELECT count(*) FROM journal_line").toInt(), 2000);
    EXPECT_EQ(sql.value("SELECT count(DISTINCT engineer || '/' || parameters) FROM journal_line")
                  .toInt(),
              2000);
    EXPECT_EQ(sql.value("SELECT count(*) FROM journal_line WHERE engineer = 'A'").toInt(), 1000);
}

// A database of a later version of the tool: not written, not changed.
TEST_P(StoreOn, NewerSchemaIsRefusedAndLeftAsItWas)
{
    {
        Sql sql(location);
        ASSERT_TRUE(sql.exec("CREATE TABLE journal_schema (version INTEGER NOT NULL)"));
        ASSERT_TRUE(sql.exec(QStringLiteral("INSERT INTO journal_schema VALUES (%1)")
                                 .arg(JournalDatabase::kSchemaVersion + 1)));
    }
    const QByteArray before = bytes(dir.filePath("journal.sqlite"));
    {
        JournalStore store(options());
        Seen seen(store);
        const QUuid id = store.append(entry(1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.failed.isEmpty(); }, 10000));
        EXPECT_EQ(seen.failed, QList<QUuid>{id});
        EXPECT_TRUE(store.problem().contains("создана более новой версией программы"))
            << store.problem().toStdString();
        EXPECT_TRUE(seen.deferred.isEmpty());
    }
    Sql sql(location);
    EXPECT_EQ(sql.value("SELECT max(version) FROM journal_schema").toInt(),
              JournalDatabase::kSchemaVersion + 1);
    EXPECT_FALSE(sql.exec("SELECT count(*) FROM journal_line"));
    EXPECT_EQ(bytes(dir.filePath("journal.sqlite")), before);
}

INSTANTIATE_TEST_SUITE_P(Databases, StoreOn, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend> &i) {
                             return i.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
                         });

TEST(JournalStore, DefaultFileIsInTheDataFolderInWriteAheadMode)
{
    QTemporaryDir home;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QList<QUuid> ids;
    {
        JournalStore store({.engineer = "Петров", .workstation = "стенд-1"});
        Seen seen(store);
        for (int i = 0; i < 3; ++i)
            ids << store.append(entry(i));
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.confirmed.size() == 3; }, 10000));
        EXPECT_EQ(seen.confirmed, ids);
    }
    qputenv("XDG_DATA_HOME", dataHome);
    Sql sql(home.filePath("zet-service/journal.sqlite"));
    EXPECT_EQ(sql.value("PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(sql.value("SELECT count(*) FROM journal_line WHERE workstation = 'стенд-1' AND "
                        "engineer = 'Петров' AND status = 1")
                  .toInt(),
              3);
    EXPECT_EQ(sql.value("SELECT id FROM journal_line WHERE parameters = '2'").toString(),
              ids[2].toString(QUuid::WithoutBraces));
    EXPECT_EQ(sql.value("SELECT max(version) FROM journal_schema").toInt(),
              JournalDatabase::kSchemaVersion);
}

// The caller goes on while the database is busy with another writer: lines queue and are
// confirmed once it lets go.
TEST(JournalStore, AppendReturnsWhileTheDatabaseIsLockedByAnotherWriter)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("journal.sqlite");
    JournalStore store({.location = file});
    Seen seen(store);
    store.append(entry(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.confirmed.size() == 1; }, 10000));
    Sql other(file);
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= 100; ++i)
        store.append(entry(i));
    EXPECT_LT(t.elapsed(), 1000);
    QTest::qWait(300);
    EXPECT_EQ(seen.confirmed.size(), 1);
    ASSERT_TRUE(other.exec("COMMIT"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.confirmed.size() == 101; }, 20000));
}

// A file that is not a journal the store can use: a message, no journal, the file as it was.
TEST(JournalStore, ForeignFileIsToldAndLeftAlone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("journal.sqlite");
    Sql(file).exec("CREATE TABLE orders (n INTEGER)");
    const QByteArray before = bytes(file);
    ASSERT_FALSE(before.isEmpty());
    {
        JournalStore store({.location = file});
        Seen seen(store);
        store.append(entry(1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.failed.isEmpty(); }, 10000));
        EXPECT_TRUE(store.problem().contains("не база журнала работ")) << store.problem().toStdString();
        EXPECT_TRUE(store.problem().contains(file)) << store.problem().toStdString();
        EXPECT_TRUE(seen.confirmed.isEmpty());
    }
    EXPECT_EQ(bytes(file), before);
}

// A journal of the first schema version is brought forward with its lines.
TEST(JournalStore, OlderSchemaIsMigratedWithItsLines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("journal.sqlite");
    {
        Sql sql(file);
        ASSERT_TRUE(sql.exec("CREATE TABLE journal_schema (version INTEGER NOT NULL)"));
        ASSERT_TRUE(sql.exec("INSERT INTO journal_schema VALUES (1)"));
        ASSERT_TRUE(sql.exec(
            "CREATE TABLE journal_line (id VARCHAR(36) PRIMARY KEY, time_ms BIGINT NOT NULL, "
            "time_text VARCHAR(40) NOT NULL, model TEXT NOT NULL, serial TEXT NOT NULL, page "
            "TEXT NOT NULL, address INTEGER NOT NULL, button TEXT NOT NULL, code INTEGER NOT "
            "NULL, parameters TEXT NOT NULL, status INTEGER, workstation TEXT NOT NULL, "
            "engineer TEXT NOT NULL)"));
        ASSERT_TRUE(sql.exec("INSERT INTO journal_line VALUES ('0b4b3a4e-1111-4a4a-8a8a-"
                             "000000000001', 1700000000000, '2023-11-15T01:13:20+03:00', "
                             "'ЗЕТ 71', '1234', 'ТКС', 3, 'Старая', 12, '', NULL, 'ws', 'e')"));
    }
    JournalStore store({.location = file});
    Seen seen(store);
    store.append(entry(7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.confirmed.size() == 1; }, 10000));
    QList<StoredLine> lines;
    store.lines({.instrument = kZet71}, [&](const QList<StoredLine> &l, const QString &) { lines = l; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines.size() == 2; }, 10000));
    EXPECT_EQ(lines[1].entry.button, "Старая");
    EXPECT_FALSE(lines[1].entry.status.has_value());
    EXPECT_EQ(Sql(file).value("SELECT max(version) FROM journal_schema").toInt(),
              JournalDatabase::kSchemaVersion);
}

// The CSV journals go in once, unchanged, and an instrument's lines come out as the
// CSV journal had them.
TEST(JournalStore, CsvImportedOnceAndExportedAsItWas)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("csv");
    JournalWriter writer(folder, nullptr);
    const QDateTime t0 = QDateTime::fromString("2026-03-29T01:59:00+01:00", Qt::ISODate);
    JournalEntry quoted = entry(0, t0);
    quoted.parameters = "Порог 1: 10; \"порог 2\": 20";
    JournalEntry unanswered = entry(1, t0.addSecs(120));
    unanswered.status.reset();
    for (const JournalEntry &e : {quoted, unanswered, entry(2, t0.addSecs(3600)),
                                  entry(3, t0, "Насос", {"ЗЕТ 75", "1"})})
        ASSERT_TRUE(writer.append(e));
    const QString zet71 = writer.fileFor(kZet71);
    const QByteArray before71 = bytes(zet71);
    const QByteArray before75 = bytes(writer.fileFor({"ЗЕТ 75", "1"}));

    JournalStore store({.location = dir.filePath("journal.sqlite")});
    QList<CsvImport> imports;
    for (int i = 0; i < 2; ++i)
        store.importCsv(folder, [&](const CsvImport &r) { imports << r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return imports.size() == 2; }, 10000));
    for (const CsvImport &r : imports) {
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_EQ(r.files, 2);
        EXPECT_EQ(r.lines, 4);
    }
    EXPECT_EQ(imports[0].added, 4);
    EXPECT_EQ(imports[1].added, 0);
    EXPECT_EQ(bytes(zet71), before71);
    EXPECT_EQ(bytes(writer.fileFor({"ЗЕТ 75", "1"})), before75);

    std::optional<QString> exported;
    const QString out = dir.filePath("out.csv");
    store.exportCsv(kZet71, out, [&](const QString &error) { exported = error; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return exported.has_value(); }, 10000));
    EXPECT_TRUE(exported->isEmpty()) << exported->toStdString();
    EXPECT_EQ(bytes(out), before71);
}

// The server stopped in the middle of a run and started again: the lines written
// meanwhile wait on this computer, then every line is on the server once.
TEST(JournalStoreServer, LinesWaitWhileTheServerIsAwayAndArriveOnce)
{
    NEED_POSTGRES();
    TempPostgres server;
    QString error;
    ASSERT_TRUE(server.start(&error) && server.createDatabase("journal", &error))
        << error.toStdString();
    QTemporaryDir dir;
    JournalStore store({.location = server.url("journal"), .password = TempPostgres::kPassword,
                        .outbox = dir.filePath("outbox.sqlite"), .retryMs = 200});
    Seen seen(store);
    QList<QUuid> ids;
    for (int i = 0; i < 20; ++i)
        ids << store.append(entry(i));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.confirmed.size() == 20; }, 20000));

    ASSERT_TRUE(server.stop(&error)) << error.toStdString();
    for (int i = 20; i < 50; ++i)
        ids << store.append(entry(i));
    // A block's state waits with the lines, its chart's bytes as they were.
    const QByteArray chart("\x89PNG\r\n\x1a\n\0\xff", 10);
    const QUuid state = store.saveState({.time = QDateTime::currentDateTime(),
                                         .instrument = kZet71,
                                         .page = "ТКС",
                                         .status = {"Блок включён\nпрогрев"},
                                         .chart = chart});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.deferred.size() == 31; }, 30000))
        << seen.messages.join('\n').toStdString();
    EXPECT_EQ(store.waiting(), 31);
    EXPECT_EQ(journal::waitingText(store.waiting()),
              "Журнал: нет связи с сервером, ожидают отправки: 31");
    EXPECT_TRUE(store.problem().contains("нет связи с сервером")) << store.problem().toStdString();

    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.waiting() == 0; }, 30000));
    EXPECT_TRUE(seen.failed.isEmpty());
    EXPECT_EQ(QSet<QUuid>(seen.confirmed.begin(), seen.confirmed.end()),
              QSet<QUuid>(ids.begin(), ids.end()));
    EXPECT_EQ(seen.confirmed.size(), 50);
    EXPECT_EQ(seen.saved, QList<QUuid>{state});
    QList<StoredState> states;
    store.states({.instrument = kZet71}, [&](const QList<StoredState> &s, const QString &) { states = s; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !states.isEmpty(); }, 10000));
    EXPECT_EQ(states[0].chart, chart);
    EXPECT_EQ(states[0].status, QStringList{"Блок включён\nпрогрев"});
    EXPECT_EQ(seen.waiting.first(), 1);
    EXPECT_EQ(seen.waiting.last(), 0);
    EXPECT_TRUE(store.problem().isEmpty()) << store.problem().toStdString();
    Sql sql(server.url("journal"));
    EXPECT_EQ(sql.value("SELECT count(DISTINCT id) FROM journal_line").toInt(), 50);
    EXPECT_EQ(sql.value("SELECT count(*) FROM journal_line").toInt(), 50);
    EXPECT_EQ(sql.value("SELECT count(*) FROM block_state").toInt(), 1);
    EXPECT_EQ(Sql(dir.filePath("outbox.sqlite")).value("SELECT count(*) FROM journal_line").toInt(), 0);
}

TEST(JournalStore, LocationIsAFileOrAServerAddressWithoutPassword)
{
    struct Case {
        QString text;
        std::optional<JournalLocation::Kind> kind;
        QString display;
    };
    const Case cases[] = {
        {"/var/lib/zet/j.sqlite", JournalLocation::Sqlite, "/var/lib/zet/j.sqlite"},
        {"postgresql://engineer@db.local:6543/zet", JournalLocation::Postgres,
         "engineer@db.local:6543/zet"},
        {"postgresql://engineer@db.local/zet", JournalLocation::Postgres,
         "engineer@db.local:5432/zet"},
        {"postgresql://engineer:secret@db.local/zet", std::nullopt, "Пароль в адресе"},
        {"postgresql://db.local/zet", std::nullopt, "не понят"},
        {"mysql://engineer@db.local/zet", std::nullopt, "не понят"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString error;
        const std::optional<JournalLocation> w = JournalLocation::parse(c.text, &error);
        ASSERT_EQ(w.has_value(), c.kind.has_value());
        if (w) {
            EXPECT_EQ(w->kind, *c.kind);
            EXPECT_EQ(w->display(), c.display);
        } else {
            EXPECT_TRUE(error.contains(c.display)) << error.toStdString();
        }
    }
}
