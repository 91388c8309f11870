#include "VisilogWorkbookSupport.h"
#include "support/FolderFiles.h"
#include "support/Mutations.h"

#include "VisilogSoap.h"
#include "VisilogWorkbooks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Mutated envelopes: every reading ends, and a call is only ever authenticated with the right
// credentials and the operation's own element.
TEST(VisilogServiceFuzz, MutatedEnvelopesAreReadOrRefused)
{
    const visilog_service::Credentials credentials{2002, "visilog.norva", "visilog-demo"};
    const QByteArray valid =
        R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)"
        R"(<soap:Body><getRotasPer xmlns="http://tempuri.org/"><SeacAut>[{"AUT_CONTA":2002,"AUT_LOCAL":"001",)"
        R"("AUT_SENHA":"visilog-demo","AUT_USUARIO":"visilog.norva"}]</SeacAut><Lote></Lote><status></status>)"
        R"(<codRota></codRota><dateI>01/12/2026</dateI><dateF>14/12/2026</dateF></getRotasPer></soap:Body></soap:Envelope>)";
    ASSERT_TRUE(visilog_service::readCall(valid).problem.isEmpty());
    testsupport::Mutator mutator(2026);
    for (int round = 0; round < 4000; ++round) {
        const visilog_service::SoapCall call = visilog_service::readCall(mutator.mutate(valid));
        const std::string seacAut = call.parameters.value(QStringLiteral("SeacAut")).toStdString();
        if (call.problem.isEmpty() && visilog_service::authenticates(seacAut, credentials)) {
            EXPECT_NE(seacAut.find("\"visilog-demo\""), std::string::npos) << seacAut;
            EXPECT_FALSE(call.operation.isEmpty());
        }
    }
}

// Mutated order workbooks: the folder is always read, and every order taken has a number and a day
// of the period.
TEST(VisilogServiceFuzz, MutatedWorkbooksGiveOrdersOrProblems)
{
#ifdef __SANITIZE_ADDRESS__
    // libfreexl 1.0.6 hands iconv a damaged string record's length unchecked and reads past its own
    // buffer (it then reports FREEXL_INVALID_CHARACTER); AddressSanitizer stops on that read inside the library.
    GTEST_SKIP() << "libfreexl over-reads damaged string records";
#endif
    QTemporaryDir source;
    const QString validPath = source.filePath(QStringLiteral("valid.xls"));
    visilog_test::writeOrderWorkbook(validPath, {{"90051", "1001", "Campinas", 12.5, QDate(2026, 12, 3)},
                                                 {"90052", "1002", "", 7, {}},
                                                 {"90053", "1003", "Santos", 1, QDate(2026, 12, 9)}});
    const QByteArray valid = testsupport::contentOf(validPath);
    testsupport::Mutator mutator(1512);
    for (int round = 0; round < 300; ++round) {
        QTemporaryDir folder;
        testsupport::putFile(folder.filePath(QStringLiteral("PED01122026_080000.xls")), mutator.mutate(valid));
        const auto read = visilog_service::readOrderFolder(folder.path(), QDate(2026, 12, 1), QDate(2026, 12, 14));
        for (const visilog_service::PlannedOrder& order : read.orders) {
            EXPECT_GT(order.number, 0) << round;
            EXPECT_TRUE(order.day >= QDate(2026, 12, 1) && order.day <= QDate(2026, 12, 14)) << round;
        }
    }
}

} // namespace
