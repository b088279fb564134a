/*
 * Hands every caller the same registry, built on the first call.
 */
#include "app/window_registry.h"

namespace velmora::app {

WindowRegistry& windowRegistry() {
  static WindowRegistry registry;
  return registry;
}

}  // namespace velmora::app
