/*
 * Hands every caller the same settings, built on the first call.
 */
#include "app/shared_settings.h"

namespace velmora::app {

SharedSettings& sharedSettings() {
  static SharedSettings settings;
  return settings;
}

}  // namespace velmora::app
