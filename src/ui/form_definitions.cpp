#include "ui/form_definitions.h"
// Placeholder data until the form engine's owner writes the definitions.
namespace telomira {
const std::string_view digitalMessageFormDefinition = "";
const std::string_view dialTimingFormDefinition = "";
const std::string_view modemFormDefinition = "";
const std::string_view pickUpFormDefinition = "";
const std::string_view logPathFormDefinition = "";
const std::string_view menuListDefinition = "";
const std::string_view logModeNamesDefinition = "";
const std::string_view monthNamesDefinition = "";
}  // namespace telomira
