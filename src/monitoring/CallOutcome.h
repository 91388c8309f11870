#pragma once

#include <QString>

namespace monitoring {

// What a call to a monitoring service, or a refusal of the module's own, came to: what the operation
// reads of it and what the call log records of a failure.
struct CallOutcome {
    bool completed = false; // the call succeeded (or its rule's failure was answered as success)
    int status = 0;         // HTTP status of the reply; 999 when the module refused
    QString resource;       // the call's resource name
    QString request;        // its request text as the call log keeps it
    QString reply;          // the reply or failure text, without secrets
    QString situation;      // short situation text ("Liberação de Viagem Pendente")
    QString idStored;       // the id the reply returned and the record now holds; empty when none
};

} // namespace monitoring
