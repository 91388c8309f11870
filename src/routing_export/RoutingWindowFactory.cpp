/*
 * Creates a new routing dialog over the library data module's Database1 on each call.
 */
#include "host_boundary/ModuleObjects.h"
#include "host_boundary/U_Datamodule_Library.h"
#include "routing_export/U_IntegracaoPedidosRoteirizacao.h"

QDialog* createRoutingWindow()
{
    return new TF_IntegracaoPedidosRoteirizacao(DataModule_Library()->Database1);
}
