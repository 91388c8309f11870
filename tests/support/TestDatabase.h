#pragma once

#include "db/Session.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

#include "db/U_Datamodule_Library.h"

namespace testsupport {

// A fresh database cloned from a template for one test, dropped afterwards.
class ScratchDatabase {
public:
    enum class Template { Demo, Empty };
    explicit ScratchDatabase(Template from = Template::Demo);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    QString name() const { return m_name; }
    QString conninfo() const { return QStringLiteral("dbname=") + m_name; }

private:
    QString m_name;
};

// Loads PGHOST/PGPORT/PGUSER of the private instance into the environment.
void loadInstanceEnvironment();
// Runs SQL on a database of the instance through a separate connection (set-up of fixtures).
void runSql(const QString& database, const QString& sql);

// Fixture: a cloned demo database and the module's session module connected to it.
class DatabaseTest : public ::testing::Test {
protected:
    virtual ScratchDatabase::Template databaseTemplate() const { return ScratchDatabase::Template::Demo; }
    void SetUp() override;
    void TearDown() override;

    db::Session& session();
    TDataModule_Library& dataModule() { return *m_dataModule; }
    // Runs SQL through the test's own session (same session as the code under test).
    void exec(const QString& sql);
    QString scalarText(const QString& sql);
    double scalarNumber(const QString& sql);

    std::unique_ptr<ScratchDatabase> m_database;
    std::unique_ptr<TDataModule_Library> m_dataModule;
};

class EmptyDatabaseTest : public DatabaseTest {
protected:
    ScratchDatabase::Template databaseTemplate() const override { return ScratchDatabase::Template::Empty; }
};

} // namespace testsupport
