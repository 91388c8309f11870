#pragma once

#include "core/Layouts.h"
#include "monitoring/TripQueries.h"
#include "monitoring/TripValidation.h"

#include <QList>
#include <QString>

#include <functional>

namespace monitoring {

class MonitoringSession;
struct TripRequest;
enum class TripAction;

// What one operation of a service works with once the parameters are read and the validation passed.
struct ServiceCall {
    MonitoringSession& monitoring;
    const TripRequest& request;
    const MonitoringParameters& parameters;
    TripQueries& queries;
    const TripValidation& validation;
    QList<ManifestOrder>& orders;        // the manifest's rows as the window shows them
    std::function<bool()> authenticate;  // for the API of the layout
    std::function<bool()> confirmCancel; // "Confirma o cancelamento da viagem do romaneio N?"
};

// How a service's calls are authorised: Basic credentials of the resource on every call, or a bearer
// token asked for with a JSON body (its "token") or with a password form (its "access_token").
enum class ServiceAuthentication { Basic, JsonToken, FormToken };

// One monitoring service behind the window and the command line: which operations it offers, what
// the window reads of the manifest when it shows, and each operation after the validation.
class MonitoringService {
public:
    virtual ~MonitoringService() = default;

    virtual MonitoringLayout layout() const = 0;
    // As messages name the service ("Ravex").
    virtual QString name() const = 0;
    // An operation the service does not offer is refused before any call.
    virtual bool offers(TripAction action) const = 0;
    // The manifest's rows are read when the window shows, whoever opened it; else only for "Faturamento".
    virtual bool readsManifestOnOpen() const { return true; }
    virtual bool readsCrewOnOpen() const { return true; }
    // The API of the company's parameters that the service's calls use; 0 when none is set.
    virtual qint64 apiOf(const MonitoringParameters&) const { return 0; }
    virtual ServiceAuthentication authentication() const { return ServiceAuthentication::Basic; }
    // The application code of the resource goes in the X-App-Trafegus header.
    virtual bool sendsApplicationHeader() const { return false; }

    // The service's own checks of the parameters and the trip state, each refusal through `check`.
    virtual void validate(ValidationCheck&) const {}
    virtual bool operate(ServiceCall& call, TripAction action) const = 0;
};

// The one registry of the services; MonitoringLayout::Nenhum has one that only authenticates.
const MonitoringService& monitoringServiceFor(MonitoringLayout layout);

} // namespace monitoring
