/*
 * Turns refusal codes from login, registration and joining a room into fixed English sentences,
 * one switch for each kind. The functions keep no state and return views of string literals, so a
 * result stays valid for the whole run of the program. An empty view means that the code has no
 * sentence, so a caller must be ready to show nothing.
 */
#include "frontend/OnlineTexts.h"

namespace trix {

std::string_view LoginErrorText(Corvane::LoginError error) {
  using Corvane::LoginError;
  switch (error) {
    case LoginError::DatabaseConnectionError:
      return "There was an error connecting to the database.";
    case LoginError::NonexistingUser:
      return "This user does not exist.";
    case LoginError::InvalidCredentials:
      return "Invalid credentials.";
    case LoginError::ServerFull:
      return "The server is full.";
    case LoginError::AuthenticationRequired:
      return "Authentication is required.";
    case LoginError::UserAlreadyLoggedIn:
      return "This user is already logged in.";
    // The screens test these fields themselves before asking.
    case LoginError::MissingUsername:
    case LoginError::MissingPassword:
      return "";
  }
  // Reached when the value matches none of the cases, which an enum variable can hold after a cast
  // from a number.
  return "";
}

std::string_view RegistrationErrorText(Corvane::RegistrationError error) {
  using Corvane::RegistrationError;
  switch (error) {
    case RegistrationError::DatabaseConnectionError:
      return "There was an error connecting to the database.";
    case RegistrationError::MissingEmailAddress:
      return "You need to enter an email address.";
    case RegistrationError::MissingUsername:
      return "You need to enter a username.";
    case RegistrationError::MissingPassword:
      return "You need to enter a password.";
    case RegistrationError::AlreadyExistingEmailAddress:
      return "This email adress is already registered.";
    case RegistrationError::AlreadyExistingUsername:
      return "This username is already registered.";
  }
  return "";
}

std::string_view JoinGameRoomErrorText(int error) {
  switch (error) {
    case 0:
      return "This game is already full.";
    case 1:
      return "This game does not exist anymore.";
    case 2:
      return "Invalid password.";
    case 3:
      return "There is no game with this number.";
    // Any number outside 0 to 3, such as -1 or 4, gives no text.
    default:
      return "";
  }
}

} // namespace trix
