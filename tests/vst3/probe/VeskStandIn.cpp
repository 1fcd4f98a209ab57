#include "ProbeIdentity.h"

// Stands in for the filter library: a Vesk:: symbol from a static library
// built with default visibility, which the bundle must export.
namespace Vesk
{
int probeStandInVersion()
{
  return vst3probe::kStandInVersion;
}
} // namespace Vesk
