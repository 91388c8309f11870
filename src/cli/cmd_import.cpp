#include "cli/CliCommand.h"
#include "core/ConsoleDialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "route_import/InconsistencyList.h"
#include "route_import/PathFindReturnImport.h"
#include "ui/RouteReturns.h"
#include "routing_export/RoutingConsole.h"

#include <QFileInfo>
#include <optional>

namespace {

// Messages of the run, without the confirmation the command answers by itself.
void printMessages(QTextStream& out, const QString& captured)
{
    const QStringList lines = captured.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines)
        if (!line.startsWith(QStringLiteral("pergunta:")))
            out << line << Qt::endl;
}

int importReturn(cli::Context& context)
{
    const double company = context.listedCompany();
    if (context.positional.size() != 1)
        throw cli::UsageError{QStringLiteral("informe um arquivo de retorno")};
    const QString file = QFileInfo(context.positional.first()).absoluteFilePath();

    // The run's boxes are kept until the result is known, which the first line reports.
    QString captured;
    QTextStream capture(&captured);
    platform::ConsoleDialogs dialogs(capture, true);
    dialogs.setFiles({file});
    platform::Progress progress;
    RoutingConsole console(context.session, dialogs, progress);
    console.initialise();
    console.setCompany(company);

    RouteReturns returns(console);
    std::optional<double> result;
    QList<ReturnInconsistency> inconsistencies;
    returns.setImportFinished([&](PathFindReturnImport& import, double outcome) {
        result = outcome;
        for (int row = 0; row < import.inconsistencias().count(); ++row)
            inconsistencies << import.inconsistencias().at(row);
    });
    try {
        returns.B_ProcessarRetornoClick();
    } catch (const norva::Abort&) {
        capture.flush();
        printMessages(context.out, captured);
        throw;
    }
    capture.flush();
    if (!result) {
        printMessages(context.out, captured);
        return 1;
    }
    context.out << "resultado: " << QString::number(qint64(*result)) << Qt::endl;
    printMessages(context.out, captured);
    // As in the window: an abandoned run (-1) shows its error only, not the list gathered before it.
    if (*result < 0)
        inconsistencies.clear();
    for (const ReturnInconsistency& record : inconsistencies)
        context.out << QString::number(qint64(record.pedido)) << '\t' << record.placa << '\t' << cli::singleLine(record.descricao)
                    << Qt::endl;
    return *result > 0 ? 0 : 1;
}

const cli::Registrar registrar(QStringLiteral("import"), QStringLiteral("import --company N ARQUIVO"), importReturn);

} // namespace
