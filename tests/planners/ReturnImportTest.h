/*
 * Gives import tests their fixture files, a database prepared for those fixtures and a way to
 * compare what a run left behind. The set-up script is run on top of the base fixture's database,
 * and state() then counts the tables into a DatabaseState that can be compared with another and
 * printed when they differ. The static helpers turn dialogs and inconsistencies into plain text
 * lists, so that whole results can be compared at once.
 */
#pragma once

#include "core/ScriptedDialogs.h"
#include "planners/InconsistencyList.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <ostream>

namespace returnimport {

inline QString fixturePath(const QString& name)
{
    // NORVA_SOURCE_DIR must be a string literal, since it is joined to the path at compile time.
    return QStringLiteral(NORVA_SOURCE_DIR "/tests/fixtures/pathfind_returns/") + name;
}

inline QByteArray fixtureBytes(const QString& name)
{
    QFile file(fixturePath(name));
    // A file that cannot be opened gives an empty array, which a caller cannot tell from an empty
    // file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Everything an import run can leave in the database.
struct DatabaseState {
    // Row counts are whole numbers, which a double holds exactly up to 2^53, so comparing with ==
    // is sound.
    double registers = 0;
    double manifests = 0;
    double routedOrders = 0;
    double attachedOrders = 0;
    double keyListRows = 0;
    double expenseSheets = 0;
    double expenseLines = 0;
    double storedInconsistencies = 0;

    // Covers each field by itself, also one added later; the printing operator below has to be
    // extended by hand.
    bool operator==(const DatabaseState&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DatabaseState& s)
{
    return out << "{registros " << s.registers << ", romaneios " << s.manifests << ", roteirizados " << s.routedOrders
               << ", vinculados " << s.attachedOrders << ", chaves " << s.keyListRows << ", fichas " << s.expenseSheets
               << ", despesas " << s.expenseLines << ", inconsistencias " << s.storedInconsistencies << "}";
}

// A copy of the demo database with the orders and vehicles the return fixtures name.
class ReturnImportTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        // Must come first, because the script runs on the database the base class prepares.
        DatabaseTest::SetUp();
        exec(QString::fromUtf8(fixtureBytes(QStringLiteral("setup.sql"))));
    }

    DatabaseState state()
    {
        DatabaseState s;
        s.registers = scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.retorno_roteirizador"));
        s.manifests = scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.romaneio"));
        s.routedOrders = scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.retorno_roteirizador_pedido"));
        // An order with more than one of these columns filled still counts once.
        s.attachedOrders = scalarNumber(QStringLiteral(
            "SELECT count(*) FROM norva_ven.pedido WHERE sequencial_romaneio IS NOT NULL OR data_inclusao_romaneio IS NOT NULL"
            " OR rota_monitoramento_id IS NOT NULL"));
        s.keyListRows = scalarNumber(QStringLiteral("SELECT count(*) FROM norva.clausula_in"));
        s.expenseSheets = scalarNumber(QStringLiteral("SELECT count(*) FROM norva_fro.lancamento_despesa"));
        s.expenseLines = scalarNumber(QStringLiteral("SELECT count(*) FROM norva_fro.item_lancamento_despesa"));
        s.storedInconsistencies = scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.retorno_roteirizador_inconsis"));
        return s;
    }

    static QStringList shownTexts(const platform::ScriptedDialogs& dialogs)
    {
        QStringList texts;
        for (const auto& shown : dialogs.shown())
            texts << shown.text;
        return texts;
    }

    static QStringList listLines(const InconsistencyList& list)
    {
        QStringList lines;
        for (int row = 0; row < list.count(); ++row) {
            const ReturnInconsistency record = list.at(row);
            // The cast prints the order as a whole number. The plate and the text go in through
            // one arg() call, so a "%1" inside either is not taken for a place to fill.
            lines << QStringLiteral("%1|%2|%3").arg(qint64(record.pedido)).arg(record.placa, record.descricao);
        }
        return lines;
    }
};

} // namespace returnimport
