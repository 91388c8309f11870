#pragma once

#include "db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace testsupport {

// A demo database whose integration console points at a substitute service started on a free port in
// place of its demo address.
template <class Service>
class ServiceLoopTest : public DatabaseTest {
protected:
    explicit ServiceLoopTest(QString demoAddress) : m_demoAddress(std::move(demoAddress)) {}

    void SetUp() override
    {
        DatabaseTest::SetUp();
        const int port = m_service.start(0);
        ASSERT_GT(port, 0);
        db::Query point(session(), QStringLiteral(
            "UPDATE norva_mat.integracao_recurso SET stored_procedure = REPLACE(stored_procedure, :demo, :servidor)"));
        point.bind(QStringLiteral("demo"), m_demoAddress);
        point.bind(QStringLiteral("servidor"), QStringLiteral("http://127.0.0.1:%1").arg(port));
        point.execute();
    }
    void TearDown() override
    {
        m_service.stop();
        DatabaseTest::TearDown();
    }

    Service m_service;

private:
    QString m_demoAddress;
};

} // namespace testsupport
