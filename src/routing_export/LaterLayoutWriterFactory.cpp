#include "routing_export/LaterLayoutWriters.h"

// No Visilog or Ravex writer in this build yet: each of those layouts stops with its message.
std::unique_ptr<LaterLayoutWriters> createLaterLayoutWriters() { return std::make_unique<LaterLayoutWriters>(); }
