#pragma once

namespace cli {

struct Context;

// routed --return ID --picture FILE.png [--romaneio M]: writes the route picture of a manifest of the
// imported return (the first one when --romaneio is not given, as the details window opens on it) and
// prints "romaneio<TAB>arquivo", the other manifests of the return as "outro romaneio<TAB>M" and the
// stops without coordinates as "sem coordenadas<TAB>N. pedido P - cliente".
int routedPicture(Context& context);

// Whether the arguments ask for a picture (the program then needs a graphical application object).
bool wantsPicture(int argc, char** argv);

} // namespace cli
