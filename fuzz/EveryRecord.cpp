// The list of the wire records a peer can send, in one place. A new record joins the fuzzing
// with its header's include and one FuzzRecord<...> line below; link its library in
// fuzz/CMakeLists.txt if it is a new one.
#include "fuzz/EveryRecord.h"

#include <string>
#include <vector>

#include "fuzz/RecordFuzz.h"
#include "match/MatchMessages.h"
#include "net/core/PlayerAdmission.h"
#include "net/core/Property.h"
#include "net/core/SendPlayerDataMessage.h"
#include "net/rooms/GameRoomsMessages.h"
#include "net/rooms/RegisterZoneServerMessage.h"
#include "net/rooms/ZoneMessages.h"
#include "net/transport/NetworkMessageType.h"
#include "services/auth/AuthenticationMessages.h"
#include "services/chat/ChatMessages.h"
#include "services/properties/PropertyMessages.h"

namespace Corvane::fuzzing {
namespace {

// The array readers of each field type.
struct Arrays {
  // Three kinds of element, a nested record, a plain number and a text, so that the array code is
  // run for each of them.
  std::vector<Property> items;
  std::vector<std::int32_t> numbers;
  std::vector<std::string> texts;
  // The same template serves reader and writer, so the order of the fields in the bytes cannot
  // differ between the two directions.
  template <class Stream>
  bool Serialize(Stream& s) {
    // Stops at the first array that fails: numbers is reached only after items was read whole, and
    // texts only after both.
    return s.Array(items) && s.Array(numbers) && s.Array(texts);
  }
};

} // namespace

// Each line starts again at the first byte with a reader of its own, so the order of the lines
// does not matter and a record that rejects the payload does not keep the next from trying it. A
// broken check aborts the process, so a normal return means that each record either refused the
// bytes or survived the round trip. A type listed here must be default constructible, and both
// readable and writable through Record.
void FuzzEveryRecord(std::span<const std::uint8_t> payload) {
  // Framework core and server roles.
  FuzzRecord<Property>(payload);
  FuzzRecord<SendPlayerDataMessage>(payload);
  FuzzRecord<NotifyPlayerRefusedMessage>(payload);
  FuzzRecord<ErrorMessage>(payload);
  FuzzRecord<RegisterZoneServerMessage>(payload);
  // Not a message of its own: it gives the array readers a turn at the start of the payload,
  // without a record's other fields in front of them.
  FuzzRecord<Arrays>(payload);
  // Rooms.
  FuzzRecord<SpawnedGameNetwork>(payload);
  FuzzRecord<ResponsePingMessage>(payload);
  FuzzRecord<RegisterGameServerMessage>(payload);
  FuzzRecord<RequestFindGameRoomsMessage>(payload);
  FuzzRecord<ResponseFindGameRoomsMessage>(payload);
  FuzzRecord<RequestCreateGameRoomMessage>(payload);
  FuzzRecord<ResponseCreateGameRoomMessage>(payload);
  FuzzRecord<RequestJoinGameRoomMessage>(payload);
  FuzzRecord<ResponseJoinGameRoomMessage>(payload);
  FuzzRecord<RequestPlayNowMessage>(payload);
  FuzzRecord<UpdateGameServerStateMessage>(payload);
  FuzzRecord<UpdateGameServerStatusMessage>(payload);
  FuzzRecord<NotifyGameServerReadyMessage>(payload);
  FuzzRecord<ResponseSpawnGameServerMessage>(payload);
  FuzzRecord<RequestDestroyGameRoomMessage>(payload);
  FuzzRecord<RequestGameServerRegistrationMessage>(payload);
  // Authentication.
  FuzzRecord<trix::RequestPlayerLoginMessage>(payload);
  FuzzRecord<trix::ResponsePlayerLoginMessage>(payload);
  FuzzRecord<trix::RequestPlayerRegistrationMessage>(payload);
  FuzzRecord<trix::ResponsePlayerRegistrationMessage>(payload);
  // Chat.
  FuzzRecord<trix::SendPublicChatTextMessage>(payload);
  FuzzRecord<trix::SendPrivateChatTextMessage>(payload);
  // Properties.
  FuzzRecord<trix::RequestIntPropertyMessage>(payload);
  FuzzRecord<trix::RequestStringPropertyMessage>(payload);
  FuzzRecord<trix::ResponseIntPropertyMessage>(payload);
  FuzzRecord<trix::ResponseStringPropertyMessage>(payload);
  // Match.
  FuzzRecord<trix::MatchPlayer>(payload);
  FuzzRecord<trix::GameMatch>(payload);
  FuzzRecord<trix::RegisterPlayerRequestMessage>(payload);
  FuzzRecord<trix::RegisterPlayerResponse>(payload);
  FuzzRecord<trix::MatchReady>(payload);
  FuzzRecord<trix::ChooseCardMessage>(payload);
  FuzzRecord<trix::SyncKingdomMessage>(payload);
  FuzzRecord<trix::SyncDoublesMessage>(payload);
  FuzzRecord<trix::RejoinRequestMessage>(payload);
  FuzzRecord<trix::RejoinResponse>(payload);
}

} // namespace Corvane::fuzzing
