#pragma once

#include "planners/FileImportRun.h"

class RoadnetReturnLine;

// Reads a Roadnet return file: a heading, then one order per line; a new manifest begins at the first
// order line and whenever the route number differs from the line before. The order takes its position
// in the route directly; no toll is posted.
class RoadnetReturnImport : public FileImportRun {
public:
    RoadnetReturnImport(db::Session& session, platform::Dialogs& dialogs);

    // Handed over by the caller as for PathFind; this import posts no toll.
    double idTipoDespesaPedagio = 0;

    double processaRetorno(const QString& caminho, double codigo_empresa);

protected:
    void readLines(const QStringList& lines) override;
    QList<qint64> ordersOf(const QStringList& lines) const override;

private:
    struct Route {
        double romaneio = 0;
        double codigoVeiculo = 0;
        double numero = 0;
    };

    void beginRoute(const RoadnetReturnLine& line);
    void readOrder(const RoadnetReturnLine& line);

    Route m_route;
    bool m_inRoute = false;
};
