#pragma once
// Every game message between host and players, and the host's advertisement, written and read in
// one place. A message is byte 0, its identifier, then for the two game identifiers a sub-code,
// then its fields: integers big-endian, text fields as CMnetRak::WriteString writes them.
//
// Writers return the whole message. Readers take a stream standing just after the identifier
// (and the sub-code, for Liar's Dice and Black Jack), as Fields() gives it; they return false on
// a short message, or on a count the rest of the message cannot hold, and never read past its end.
// Fits() checks a whole message from a peer before anyone acts on it.

#include "platform/peer/BitStream.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::peer {
struct Packet;
}

enum GameMessageID : uint8_t {
    MNET_LOGIN = 135,
    MNET_LOGIN_REPLY = 136,
    MNET_PLAYER_LIST = 137,
    MNET_PLAYER_LEAVE = 138,
    MNET_PLAYGAME_LIAR_DICE = 141,
    MNET_PLAYGAME_BLACK_JACK = 142,
};

namespace GameMessages {

// Liar's Dice sub-codes.
enum LiarDiceCode : uint8_t {
    DICE_ROUND = 1,      // host: every player's dice
    DICE_ROOM = 2,       // host: back to the waiting room
    DICE_TURN = 3,       // host: whose turn, with the standing bid
    DICE_BID = 4,        // player: face and quantity
    DICE_CHALLENGE = 5,  // player: "liar"; host, to the challenged bidder: play "liar"
    DICE_RESULT = 6,     // host: winner and loser
    DICE_NEXT = 7,       // player: next round
};

// Black Jack sub-codes.
enum BlackJackCode : uint8_t {
    JACK_NEW_HAND = 1,
    JACK_YOUR_TURN = 3,
    JACK_DEAL = 4,
    JACK_BET = 5,
    JACK_HIT = 6,
    JACK_DOUBLE = 7,
    JACK_STAND = 8,
    JACK_INSURANCE_OFFER = 9,
    JACK_INSURANCE_CLOSED = 10,
    JACK_INSURANCE_TAKE = 11,
    JACK_INSURANCE_REFUSE = 12,
    JACK_CARD = 13,
    JACK_DEALER_HAND = 14,
    JACK_RANK = 15,
};

constexpr size_t kNameLimit = 255;           // bytes of a name kept by a reader
constexpr uint8_t kLastFace = 5;             // dice faces are 0..5
constexpr uint8_t kLastCard = 51;            // cards are 0..51
constexpr size_t kAdvertisementMinimum = 8;  // bytes of an answer that make it a host's
constexpr size_t kAdvertisementLimit = 255;  // bytes of an answer kept

struct PlayerEntry {
    uint32_t uid = 0;
    std::string name;
    bool operator==(const PlayerEntry&) const = default;
};

struct DiceEntry {
    uint32_t uid = 0;
    std::array<uint8_t, 5> dice{};
    bool operator==(const DiceEntry&) const = default;
};

struct DiceTurn {
    uint32_t uid = 0;
    uint8_t face = 0;
    uint8_t quantity = 0;
    bool operator==(const DiceTurn&) const = default;
};

struct JackDeal {
    std::array<uint8_t, 2> dealer{};  // the second lies face down on the table
    std::array<uint8_t, 2> mine{};
    bool operator==(const JackDeal&) const = default;
};

// The packet's bytes, standing after the identifier.
plat::peer::BitStream Fields(const plat::peer::Packet& packet);

// Whether a game message from a peer can be acted on: its sub-code is there, and its fields are
// long enough for every length and count they give, with each die face and card in range. Bytes
// after the fields are let be. A message that does not fit is logged and the caller drops it (the
// connection goes on). Identifiers that are not game messages fit.
bool Fits(const plat::peer::Packet& packet);

// Zero-ended name, m_szPassword and the setting "gameLoginTag" (empty when unset).
plat::peer::BitStream Login(const std::string& name, const std::string& password);
// The name up to its zero or the end of the message, at most kNameLimit bytes; false when
// nothing follows the identifier.
bool ReadLogin(plat::peer::BitStream& fields, std::string& name);
plat::peer::BitStream LoginReply(uint8_t result);
bool ReadLoginReply(plat::peer::BitStream& fields, uint8_t& result);

// Names are cut to kNameLimit bytes on reading; `players` is filled only when the whole list was read.
plat::peer::BitStream PlayerList(const std::vector<PlayerEntry>& players);
bool ReadPlayerList(plat::peer::BitStream& fields, std::vector<PlayerEntry>& players);
plat::peer::BitStream PlayerLeave(uint32_t uid);
bool ReadPlayerLeave(plat::peer::BitStream& fields, uint32_t& uid);

// The identifier and a sub-code with no fields.
plat::peer::BitStream LiarDice(LiarDiceCode code);
plat::peer::BitStream BlackJack(BlackJackCode code);

plat::peer::BitStream DiceRound(const std::vector<DiceEntry>& players);
bool ReadDiceRound(plat::peer::BitStream& fields, std::vector<DiceEntry>& players);
plat::peer::BitStream DiceTurnMessage(const DiceTurn& turn);
bool ReadDiceTurn(plat::peer::BitStream& fields, DiceTurn& turn);
plat::peer::BitStream DiceBid(uint8_t face, uint8_t quantity);
bool ReadDiceBid(plat::peer::BitStream& fields, uint8_t& face, uint8_t& quantity);
plat::peer::BitStream DiceResult(uint32_t winner, uint32_t loser);
bool ReadDiceResult(plat::peer::BitStream& fields, uint32_t& winner, uint32_t& loser);
// The host's next-round message carries a u32 that nobody uses.
bool ReadDiceNext(plat::peer::BitStream& fields);

plat::peer::BitStream JackDealMessage(const JackDeal& deal);
bool ReadJackDeal(plat::peer::BitStream& fields, JackDeal& deal);
plat::peer::BitStream JackBet(uint32_t bet);
bool ReadJackBet(plat::peer::BitStream& fields, uint32_t& bet);
plat::peer::BitStream JackCard(uint8_t card);
bool ReadJackCard(plat::peer::BitStream& fields, uint8_t& card);
// The dealer's total, then one bit set for a blackjack: 25 bits in all.
plat::peer::BitStream DealerHand(uint8_t total, bool blackjack);
bool ReadDealerHand(plat::peer::BitStream& fields, uint8_t& total, bool& blackjack);
plat::peer::BitStream JackRank(uint8_t rank);
bool ReadJackRank(plat::peer::BitStream& fields, uint8_t& rank);

// "LD" or "BJ", the player count as a digit, '6' while the room is open or '.', then the game
// name; empty for another code.
std::string Advertisement(const std::string& gameCode, unsigned players, bool roomOpen);
// The player-count line of an advertisement of at least 4 bytes: "3/6 Players" while its room is
// open, "4 Players in game..." once the game has started.
std::string PlayerCountLine(const std::string& advertisement);
// The game name of an advertisement (from its fifth byte on).
std::string GameName(const std::string& advertisement);
// An answer to a ping (28): the time stamp, then the advertisement, kept when at least
// kAdvertisementMinimum bytes came, cut to kAdvertisementLimit. False, with `advertisement`
// empty, when it is not a host's.
bool ReadPong(plat::peer::BitStream& fields, uint32_t& stamp, std::string& advertisement);

}  // namespace GameMessages
