#pragma once

#include "planners/FileImportRun.h"
#include "planners/pathfind/PathFindReturnLine.h"

#include <memory>

class TollPosting;

// Reads a PathFind return file: every route header begins a manifest (with its toll posted when the
// company configured a toll expense type), drawing lines store the route's drawing and order lines
// are checked and attached. Layout 14.6 adds the monitoring route of every order.
class PathFindReturnImport : public FileImportRun {
public:
    static const QString MensagemCabecalhoTamanho;
    static const QString MensagemCabecalhoInvalido;
    static const QString MensagemIdRoute;

    PathFindReturnImport(db::Session& session, platform::Dialogs& dialogs);
    ~PathFindReturnImport() override;

    // Expense type of tolls, 0 when none (set from the company's parameters before the run).
    double idTipoDespesaPedagio = 0;

    double processaRetorno(const QString& caminho, double codigo_empresa);
    double processaRetorno14_6(const QString& caminho, double codigo_empresa);

protected:
    void readLines(const QStringList& lines) override;
    QList<qint64> ordersOf(const QStringList& lines) const override;
    double failedRunResult() override;

private:
    struct Route {
        double romaneio = 0;
        double codigoVeiculo = 0;
        QString placa;
        int headerLine = 0;        // 0 before the first header
        int quantidadeEntrega = 0; // deliveries the header announces
        int orderLines = 0;        // order lines read under it
    };

    void checkFirstLine(const PathFindReturnLine& line);
    void beginRoute(const PathFindReturnLine& line);
    void readOrder(const PathFindReturnLine& line);
    void closeRoute();

    PathFindReturnLine::Layout m_layout = PathFindReturnLine::Layout::Basico;
    std::unique_ptr<TollPosting> m_toll;
    Route m_route;
    QString m_referenceRouteId;
    QString m_lastRouteId;
};
