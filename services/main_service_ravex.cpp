// norva-service-ravex: the substitute Ravex 2.0 for the demo and manual runs.
#include "RavexService.h"
#include "ServiceCommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

using services::RavexService;

const char* const kProgram = "norva-service-ravex";

bool configure(const services::ServiceOptions& options, RavexService& service)
{
    services::applyOptions(options, service.host());
    const auto option = [&options](const char* name) -> const std::string* {
        const auto found = options.extra.find(name);
        return found == options.extra.end() ? nullptr : &found->second;
    };
    if (const std::string* name = option("route-layout")) {
        const auto layout = RavexService::routeLayoutFromName(*name);
        if (!layout)
            return false;
        service.setRouteLayout(*layout);
    }
    if (const std::string* name = option("routes-data")) {
        const auto shape = RavexService::routesDataFromName(*name);
        if (!shape)
            return false;
        service.setRoutesData(*shape);
    }
    if (const std::string* plate = option("unknown-plate"))
        service.setUnknownPlate(*plate);
    if (const std::string* size = option("route-padding-kb")) {
        char* end = nullptr;
        const long kilobytes = std::strtol(size->c_str(), &end, 10);
        if (size->empty() || *end != '\0' || kilobytes < 0 || kilobytes > 100000)
            return false;
        service.setRoutePadding(int(kilobytes));
    }
    if (const std::string* document = option("carrier"))
        service.addCarrier(*document, "Transportadora " + *document);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const services::ServiceCommandLine commandLine(
        kProgram,
        "Substituto do Ravex 2.0: token, cadastros, pedidos, rotas e viagens faturadas.\n"
        "--user e --password são o username e o password do pedido de token; sem eles valem os da demonstração.",
        RavexService::DefaultPort,
        {{"route-layout", "FORMA", "id-first (id da rota antes do veículo) ou vehicle-first (objeto veiculo antes)"},
         {"routes-data", "FORMA", "list (data é a lista de rotas) ou object (data é um objeto)"},
         {"unknown-plate", "PLACA", "acrescenta às rotas uma rota de um veículo não cadastrado com esta placa"},
         {"route-padding-kb", "KB", "cada rota leva este tanto de trajeto (resposta enorme)"},
         {"carrier", "CNPJ", "transportadora conhecida, localizada pelo documento"}});
    services::ServiceOptions options;
    if (const auto status = commandLine.parse(argc, argv, options))
        return *status;

    services::blockStopSignals();
    RavexService service;
    if (!configure(options, service)) {
        std::fprintf(stderr, "%s: valor inválido em --route-layout, --routes-data ou --route-padding-kb\n%s", kProgram,
                     commandLine.usage().c_str());
        return 2;
    }
    try {
        service.start(options.port);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.what());
        return 1;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(service.port());
    std::printf("%s: escutando em %s (falha: %s)\n", kProgram, base.c_str(), services::faultName(service.host().fault()).c_str());
    std::printf("  token:     POST %s%s\n", base.c_str(), RavexService::TokenPath);
    std::printf("  cadastros: POST %s/api/{grupo-referencia,ponto-referencia,produto,pedido,tipo-veiculo,veiculo}\n", base.c_str());
    std::printf("  rotas:     GET  %s%s?pDataInicial=...&pDataFinal=...\n", base.c_str(), RavexService::RoutesPath);
    std::printf("  viagens:   %s/api/viagem-faturada...\n", base.c_str());
    std::fflush(stdout);

    services::waitForStopSignal();
    service.stop();
    std::printf("%s: encerrado\n", kProgram);
    return 0;
}
