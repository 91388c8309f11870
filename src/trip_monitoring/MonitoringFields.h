#pragma once

#include <QString>

namespace trip_monitoring {

// Working fields of the monitoring window: reset or overwritten by each operation, never persisted.
// The failure fields (vRecurso to vIdentificador, vStatusCode) are what the call log records when an
// operation ends in failure.
struct MonitoringFields {
    qint64 vIdApi = 0;                 // API of every call, chosen by the company's monitoring layout
    qint64 vSequencialRomaneio = 0;    // load manifest of the trip operations; the call log's key
    QString actionButton;              // label of the running operation
    int vStatusCode = 0;               // HTTP status of the last reply; 999 when the module refused
    QString vRecurso;                  // name of the call that failed last
    QString vJsonEnvio;                // its request text
    QString vJsonRetorno;              // the failure text
    QString vIdentificador;            // short situation text
    bool vErro = false;                // set by every refusal
    QString accessToken;               // bearer token of the current API

    // What a button handler clears before running its operation.
    void clearFailure()
    {
        vRecurso.clear();
        vJsonEnvio.clear();
        vJsonRetorno.clear();
        vIdentificador.clear();
    }
};

} // namespace trip_monitoring
