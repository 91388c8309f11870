#include "routing_export/LaterLayoutWriters.h"

// No Ravex hand-off in this build yet: that layout stops with its message.
std::unique_ptr<LaterLayoutWriters> createLaterLayoutWriters() { return std::make_unique<LaterLayoutWriters>(); }
