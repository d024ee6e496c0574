/*
 * Hands the message to std::runtime_error, whose what() gives it back to the catcher.
 */
#include "teach/kvp_exception.h"

KVP_Error::KVP_Error(const std::string& message) : std::runtime_error(message) {}
