#include "rules/KingdomType.h"

namespace trix {

std::string ToString(KingdomType type) {
  switch (type) {
    case KingdomType::None:
      return "None";
    case KingdomType::King_Of_Hearts:
      return "King_Of_Hearts";
    case KingdomType::Queens:
      return "Queens";
    case KingdomType::Latches:
      return "Latches";
    case KingdomType::Trix:
      return "Trix";
    case KingdomType::Diamond:
      return "Diamond";
  }
  return std::to_string(static_cast<std::int32_t>(type));
}

} // namespace trix
