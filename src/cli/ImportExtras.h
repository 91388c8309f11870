#pragma once

class RoutingContext;
struct ImportRequest;

namespace cli {

struct Context;

// --preview of the import command: runs the import in a transaction that is rolled back and prints
// the manifests it would create ("romaneio<TAB>placa<TAB>pedidos<TAB>peso<TAB>valor", the orders joined
// by commas in delivery order), then its inconsistencies as the import prints them. The run's boxes and
// the notice of a file already imported go to standard error. Exit status 0 when the import would
// succeed, 1 otherwise.
int previewImport(Context& context, RoutingContext& operation, const ImportRequest& request);

// Whether a file import must stop because the same file is already in the register and --yes was not
// given: the question goes to standard error as the refusal.
bool refuseReimport(Context& context, const ImportRequest& request);

} // namespace cli
