// norva-service-pathfind-monitor: the substitute PathFind trip monitoring for the demo and manual runs.
#include "PathFindMonitoringService.h"
#include "ServiceCommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

using services::PathFindMonitoringService;

const char* const kProgram = "norva-service-pathfind-monitor";

// Carries the parsed options over to the service. False means a value was not understood, and main
// then prints the usage and ends with 2; settings applied up to that point do not matter because
// the service is never started.
bool configure(const services::ServiceOptions& options, PathFindMonitoringService& service)
{
    services::applyOptions(options, service.host());
    if (const auto code = options.extra.find("operation-code"); code != options.extra.end())
        service.setOperationCode(code->second);
    // The name is translated before anything is set, so an unknown answer is refused rather than
    // replaced by the default.
    if (const auto name = options.extra.find("release-answer"); name != options.extra.end()) {
        const auto answer = PathFindMonitoringService::releaseAnswerFromName(name->second);
        if (!answer)
            return false;
        service.setReleaseAnswer(*answer);
    }
    int pending = 0;
    // Checks the number against the limit of 1000 and leaves it in pending.
    if (!services::extraNumber(options, "pending-queries", 1000, pending))
        return false;
    // Without the option pending is merely the 0 from above, so the setter is called only when the
    // user gave a number.
    if (options.extra.count("pending-queries"))
        service.setPendingQueries(pending);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The extra option names declared here are the keys configure() looks up in options.extra; a
    // rename has to be made in both places.
    const services::ServiceCommandLine commandLine(
        kProgram,
        "Substituto do monitoramento PathFind: token, confirmação de carregamento e liberação de viagem.\n"
        "--user e --password são o userCode e o uuid do pedido de token; sem eles valem os da demonstração.",
        PathFindMonitoringService::DefaultPort,
        {{"operation-code", "CODIGO", "operationCode aceito (padrão VALEVERDE)"},
         {"release-answer", "RESPOSTA", "status da consulta de liberação: done (DONE), pending (sempre PENDING), lower-done (done)"},
         {"pending-queries", "N", "consultas respondidas PENDING antes de DONE (padrão 0)"}});
    services::ServiceOptions options;
    // A status from parse() means the run ends here with that exit code; an empty one means
    // options is filled and the program goes on.
    if (const auto status = commandLine.parse(argc, argv, options))
        return *status;

    // Comes before the service is built and served, because threads inherit the signal mask in
    // force when they are created.
    services::blockStopSignals();
    PathFindMonitoringService service;
    if (!configure(options, service)) {
        std::fprintf(stderr, "%s: valor inválido em --release-answer ou --pending-queries\n%s", kProgram, commandLine.usage().c_str());
        return 2;
    }
    // The callback gets the base address and prints the full path of each call; the result of
    // serveUntilStopped becomes the exit status.
    return services::serveUntilStopped(kProgram, service.host(), options.port, [](const std::string& base) {
        std::printf("  token:         POST     %s%s\n", base.c_str(), PathFindMonitoringService::TokenPath);
        std::printf("  carregamento:  POST     %s%s\n", base.c_str(), PathFindMonitoringService::ConfirmLoadPath);
        std::printf("  liberação:     POST     %s%s\n", base.c_str(), PathFindMonitoringService::ReleasePath);
        // The query has no constant of its own here: its path is the release path with "-status"
        // appended.
        std::printf("  consulta:      GET      %s%s-status\n", base.c_str(), PathFindMonitoringService::ReleasePath);
        std::printf("  reversão:      POST     %s%s\n", base.c_str(), PathFindMonitoringService::RevertPath);
    });
}
