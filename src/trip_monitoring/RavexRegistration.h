#pragma once

// Kept for includers from outside the monitoring layer.
#include "trip_monitoring/ravex/RavexRegistration.h"
