#pragma once

#include "DocumentManagerService.h"
#include "db/Query.h"
#include "db/U_Datamodule_Library.h"
#include "support/TestDatabase.h"

#include <QString>

namespace sefaztest {

// A cloned demo database whose companies' document manager is a substitute service running in
// this process on a free loopback port.
class SefazDatabaseTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_port = m_service.start();
        pointCompaniesAt(QStringLiteral("127.0.0.1"), m_port);
        useCompany(7);
    }

    void TearDown() override
    {
        m_service.stop();
        DatabaseTest::TearDown();
    }

    void pointCompaniesAt(const QString& host, int port)
    {
        db::Query query(session(), QStringLiteral("UPDATE norva_nfe.parametros SET edoc_host = :HOST, edoc_porta = :PORTA"));
        query.bind(QStringLiteral("HOST"), host).bind(QStringLiteral("PORTA"), port);
        query.execute();
    }

    // The session's company and the company the check is given.
    void useCompany(int company)
    {
        m_company = company;
        db::Query query(session(), QStringLiteral("SELECT pkg_norva.set_empresa(:EMPRESA)"));
        query.bind(QStringLiteral("EMPRESA"), company);
        query.execute();
    }

    int count(const QString& sql) { return int(scalarNumber(sql)); }

    services::DocumentManagerService m_service;
    int m_port = 0;
    qint64 m_company = 0;
};

// A registration answer of one active taxpayer, written the way the manager writes it.
inline QString activeAnswer(const QString& document = QStringLiteral("12345678000195"))
{
    services::DocumentManagerService::Registration registration{document.toStdString(),
        services::DocumentManagerService::Answer::Ativo, "JOSÉ & FILHOS (MATRIZ)", "110042490114"};
    return QString::fromStdString(services::DocumentManagerService::answerXml(registration, "SP"));
}

} // namespace sefaztest
