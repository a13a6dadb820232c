/*
 * Writes and reads the messages between host and handsets, and the short advertisement text that
 * describes a host. A message is an identifier byte, for the two games a sub-code byte, then the
 * fields, which writer and reader must take in the same order. A reader moves the stream it is
 * given: Fields has skipped the identifier, and the sub-code of a game message must be read before
 * its fields. Fits runs the matching reader over a packet as a trial. Bytes left over after the
 * last field are ignored.
 */
#include "game/GameMessages.h"

#include "game/CMnetRak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/peer/Packet.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace GameMessages {

using plat::peer::BitStream;

namespace {

BitStream header(uint8_t identifier) {
    BitStream stream;
    stream.Write(identifier);
    return stream;
}

BitStream header(uint8_t identifier, uint8_t code) {
    BitStream stream = header(identifier);
    stream.Write(code);
    return stream;
}

// The size plus one takes in the zero that c_str() puts after the text. A zero inside the text
// would end it early for the reader.
void writeZeroEnded(BitStream& stream, const std::string& text) {
    stream.Write(text.c_str(), text.size() + 1);
}

// Whether `count` records of at least `bytes` bytes each can follow.
bool roomFor(const BitStream& fields, size_t count, size_t bytes) {
    // Divides instead of multiplying, so a large count cannot overflow: 20 unread bytes hold 3
    // records of 6, and a count of 4 is refused.
    return fields.GetNumberOfUnreadBits() / 8 / bytes >= count;
}

// Runs the same reader that later takes the message apart, so check and use cannot disagree on the
// layout, and adds the ranges the readers leave open. Ids and quantities are not judged.
bool diceFieldsFit(uint8_t code, BitStream& fields) {
    switch (code) {
        case DICE_ROUND: {
            std::vector<DiceEntry> players;
            if (!ReadDiceRound(fields, players)) {
                return false;
            }
            for (const auto& player : players) {
                for (uint8_t die : player.dice) {
                    // Only the upper end is tested: the type is unsigned, and 0 passes.
                    if (die > kLastFace) {
                        return false;
                    }
                }
            }
            return true;
        }
        case DICE_TURN: {
            DiceTurn turn;
            return ReadDiceTurn(fields, turn) && turn.face <= kLastFace;
        }
        case DICE_BID: {
            uint8_t face = 0;
            uint8_t quantity = 0;
            return ReadDiceBid(fields, face, quantity) && face <= kLastFace;
        }
        case DICE_RESULT: {
            uint32_t winner = 0;
            uint32_t loser = 0;
            return ReadDiceResult(fields, winner, loser);
        }
        default:  // the others carry nothing that is read
            return true;
    }
}

bool jackFieldsFit(uint8_t code, BitStream& fields) {
    switch (code) {
        case JACK_DEAL: {
            JackDeal deal;
            // The cards are compared only once the read has succeeded; testing the highest of the
            // four covers them all.
            return ReadJackDeal(fields, deal) &&
                   std::max({deal.dealer[0], deal.dealer[1], deal.mine[0], deal.mine[1]}) <= kLastCard;
        }
        case JACK_BET: {
            uint32_t bet = 0;
            return ReadJackBet(fields, bet);
        }
        case JACK_CARD: {
            uint8_t card = 0;
            return ReadJackCard(fields, card) && card <= kLastCard;
        }
        case JACK_DEALER_HAND: {
            uint8_t total = 0;
            bool blackjack = false;
            return ReadDealerHand(fields, total, blackjack);
        }
        case JACK_RANK: {
            uint8_t rank = 0;
            return ReadJackRank(fields, rank);
        }
        default:  // the others carry nothing that is read
            return true;
    }
}

}  // namespace

// Makes a new stream on each call, so the trial run in Fits does not move the position of a
// caller's own stream.
BitStream Fields(const plat::peer::Packet& packet) {
    BitStream stream(packet.data.data(), packet.data.size());
    stream.IgnoreBytes(1);
    return stream;
}

bool Fits(const plat::peer::Packet& packet) {
    BitStream fields = Fields(packet);
    // Stays 0 in the log line for messages without a sub-code, or when the packet ends before it.
    uint8_t code = 0;
    bool fits = true;
    switch (packet.identifier()) {
        case MNET_LOGIN: {
            std::string name;
            fits = ReadLogin(fields, name);
            break;
        }
        case MNET_LOGIN_REPLY: {
            uint8_t result = 0;
            fits = ReadLoginReply(fields, result);
            break;
        }
        case MNET_PLAYER_LIST: {
            std::vector<PlayerEntry> players;
            fits = ReadPlayerList(fields, players);
            break;
        }
        case MNET_PLAYER_LEAVE: {
            uint32_t uid = 0;
            fits = ReadPlayerLeave(fields, uid);
            break;
        }
        case MNET_PLAYGAME_LIAR_DICE:
            fits = fields.Read(code) && diceFieldsFit(code, fields);
            break;
        case MNET_PLAYGAME_BLACK_JACK:
            fits = fields.Read(code) && jackFieldsFit(code, fields);
            break;
        // An identifier without a case of its own passes unchecked.
        default:
            break;
    }
    if (!fits) {
        plat::logf("Game message %d (sub-code %d) of %zu bytes does not fit: dropped", packet.identifier(), code,
                   packet.data.size());
    }
    return fits;
}

BitStream Login(const std::string& name, const std::string& password) {
    BitStream stream = header(MNET_LOGIN);
    // Three zero-ended texts follow the identifier; ReadLogin takes the first and leaves the
    // others unread.
    writeZeroEnded(stream, name);
    writeZeroEnded(stream, password);
    writeZeroEnded(stream, plat::Settings::shared().string(plat::SettingKeys::gameLoginTag));
    return stream;
}

// Fails only when there is no byte at all. The name ends at a zero, at kNameLimit characters or at
// the end of the data, and each of these counts as success; a lone zero gives an empty name.
bool ReadLogin(BitStream& fields, std::string& name) {
    uint8_t byte = 0;
    if (!fields.Read(byte)) {
        return false;
    }
    name.clear();
    while (byte != 0 && name.size() < kNameLimit) {
        name.push_back(static_cast<char>(byte));
        if (!fields.Read(byte)) {
            break;
        }
    }
    return true;
}

BitStream LoginReply(uint8_t result) {
    BitStream stream = header(MNET_LOGIN_REPLY);
    stream.Write(result);
    return stream;
}

bool ReadLoginReply(BitStream& fields, uint8_t& result) {
    return fields.Read(result);
}

BitStream PlayerList(const std::vector<PlayerEntry>& players) {
    BitStream stream = header(MNET_PLAYER_LIST);
    // The count has 16 bits, so the list must not hold more than 65535 players.
    stream.Write(static_cast<uint16_t>(players.size()));
    for (const auto& player : players) {
        stream.Write(player.uid);
        CMnetRak::WriteString(stream, player.name);
    }
    return stream;
}

// Reads into a list of its own and hands it over only when complete, so a failure leaves the
// caller's players as they were.
bool ReadPlayerList(BitStream& fields, std::vector<PlayerEntry>& players) {
    uint16_t count = 0;
    // Each player takes a u32 and a text length at least.
    if (!fields.Read(count) || !roomFor(fields, count, sizeof(uint32_t) + sizeof(uint16_t))) {
        return false;
    }
    std::vector<PlayerEntry> read;
    // The count has been held against the bytes present, so a false one cannot reserve a large
    // list. At 6 bytes or more per player, a count of 3 needs at least 18; longer names can still
    // make a read in the loop fail.
    read.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        PlayerEntry entry;
        char name[kNameLimit + 1] = {};
        if (!fields.Read(entry.uid) || !CMnetRak::ReadString(fields, name, sizeof(name))) {
            return false;
        }
        entry.name = name;
        read.push_back(std::move(entry));
    }
    players = std::move(read);
    return true;
}

BitStream PlayerLeave(uint32_t uid) {
    BitStream stream = header(MNET_PLAYER_LEAVE);
    stream.Write(uid);
    return stream;
}

bool ReadPlayerLeave(BitStream& fields, uint32_t& uid) {
    return fields.Read(uid);
}

BitStream LiarDice(LiarDiceCode code) {
    return header(MNET_PLAYGAME_LIAR_DICE, code);
}

BitStream BlackJack(BlackJackCode code) {
    return header(MNET_PLAYGAME_BLACK_JACK, code);
}

BitStream DiceRound(const std::vector<DiceEntry>& players) {
    BitStream stream = LiarDice(DICE_ROUND);
    stream.Write(static_cast<uint16_t>(players.size()));
    for (const auto& player : players) {
        stream.Write(player.uid);
        stream.Write(reinterpret_cast<const char*>(player.dice.data()), player.dice.size());
    }
    return stream;
}

bool ReadDiceRound(BitStream& fields, std::vector<DiceEntry>& players) {
    uint16_t count = 0;
    // Each record has the same size here, so the test is exact, and taking the number of dice from
    // the array type keeps it right if that number changes.
    if (!fields.Read(count) ||
        !roomFor(fields, count, sizeof(uint32_t) + std::tuple_size_v<decltype(DiceEntry::dice)>)) {
        return false;
    }
    std::vector<DiceEntry> read(count);
    for (auto& entry : read) {
        if (!fields.Read(entry.uid) || !fields.Read(reinterpret_cast<char*>(entry.dice.data()), entry.dice.size())) {
            return false;
        }
    }
    players = std::move(read);
    return true;
}

BitStream DiceTurnMessage(const DiceTurn& turn) {
    BitStream stream = LiarDice(DICE_TURN);
    stream.Write(turn.uid);
    stream.Write(turn.face);
    stream.Write(turn.quantity);
    return stream;
}

// Stops at the first missing field. Those before it have been overwritten by then, so turn is
// usable only when the result is true.
bool ReadDiceTurn(BitStream& fields, DiceTurn& turn) {
    return fields.Read(turn.uid) && fields.Read(turn.face) && fields.Read(turn.quantity);
}

BitStream DiceBid(uint8_t face, uint8_t quantity) {
    BitStream stream = LiarDice(DICE_BID);
    stream.Write(face);
    stream.Write(quantity);
    return stream;
}

bool ReadDiceBid(BitStream& fields, uint8_t& face, uint8_t& quantity) {
    return fields.Read(face) && fields.Read(quantity);
}

BitStream DiceResult(uint32_t winner, uint32_t loser) {
    BitStream stream = LiarDice(DICE_RESULT);
    stream.Write(winner);
    stream.Write(loser);
    return stream;
}

bool ReadDiceResult(BitStream& fields, uint32_t& winner, uint32_t& loser) {
    return fields.Read(winner) && fields.Read(loser);
}

// Takes a 32-bit value off the stream and drops it; the result tells only whether it was there.
bool ReadDiceNext(BitStream& fields) {
    uint32_t ignored = 0;
    return fields.Read(ignored);
}

BitStream JackDealMessage(const JackDeal& deal) {
    BitStream stream = BlackJack(JACK_DEAL);
    // The dealer's cards go first. All four are plain bytes, so a different order here would mix
    // up the hands in ReadJackDeal without a read failing.
    for (uint8_t card : {deal.dealer[0], deal.dealer[1], deal.mine[0], deal.mine[1]}) {
        stream.Write(card);
    }
    return stream;
}

bool ReadJackDeal(BitStream& fields, JackDeal& deal) {
    return fields.Read(deal.dealer[0]) && fields.Read(deal.dealer[1]) && fields.Read(deal.mine[0]) &&
           fields.Read(deal.mine[1]);
}

BitStream JackBet(uint32_t bet) {
    BitStream stream = BlackJack(JACK_BET);
    stream.Write(bet);
    return stream;
}

bool ReadJackBet(BitStream& fields, uint32_t& bet) {
    return fields.Read(bet);
}

BitStream JackCard(uint8_t card) {
    BitStream stream = BlackJack(JACK_CARD);
    stream.Write(card);
    return stream;
}

bool ReadJackCard(BitStream& fields, uint8_t& card) {
    return fields.Read(card);
}

BitStream DealerHand(uint8_t total, bool blackjack) {
    BitStream stream = BlackJack(JACK_DEALER_HAND);
    stream.Write(total);
    // Written as a bool and read back as one; both sides must use the same type for the stream to
    // stay in step.
    stream.Write(blackjack);
    return stream;
}

bool ReadDealerHand(BitStream& fields, uint8_t& total, bool& blackjack) {
    return fields.Read(total) && fields.Read(blackjack);
}

BitStream JackRank(uint8_t rank) {
    BitStream stream = BlackJack(JACK_RANK);
    stream.Write(rank);
    return stream;
}

bool ReadJackRank(BitStream& fields, uint8_t& rank) {
    return fields.Read(rank);
}

// The code is compared whole: "BJ" with 3 players and an open room gives "BJ36Black Jack", while
// "BJ--", as the lobby stores it, gives an empty text.
std::string Advertisement(const std::string& gameCode, unsigned players, bool roomOpen) {
    std::string name;
    if (gameCode == "LD") {
        name = "Liar's Dice";
    } else if (gameCode == "BJ") {
        name = "Black Jack";
    } else {
        return {};
    }
    // One character holds the count, so it is a digit only from 0 to 9. The '6' both marks the
    // room as open and is the number of places that PlayerCountLine prints.
    return gameCode + static_cast<char>('0' + players) + (roomOpen ? '6' : '.') + name;
}

std::string PlayerCountLine(const std::string& advertisement) {
    if (advertisement.size() < 4) {
        return {};
    }
    const int players = advertisement[2] - '0';
    char line[64];
    // "BJ36" gives "3/6 Players" and "LD2." gives "2 Players in game...". The dot needs its own
    // branch, as taking '0' from it would print -2 places.
    if (advertisement[3] != '.') {
        std::snprintf(line, sizeof line, "%d/%d %s", players, advertisement[3] - '0', "Players");
    } else {
        std::snprintf(line, sizeof line, "%d %s", players, "Players in game...");
    }
    return line;
}

std::string GameName(const std::string& advertisement) {
    // The length test also keeps substr from throwing on a text shorter than 4.
    return advertisement.size() > 4 ? advertisement.substr(4) : std::string();
}

// The advertisement is emptied first, so no text from an earlier call survives a failure; stamp
// may have been set even then.
bool ReadPong(BitStream& fields, uint32_t& stamp, std::string& advertisement) {
    advertisement.clear();
    if (!fields.Read(stamp)) {
        return false;
    }
    // The text has no length field: it is whatever follows the stamp up to the end of the packet.
    const size_t length = fields.GetNumberOfUnreadBits() / 8;
    if (length < kAdvertisementMinimum) {
        return false;
    }
    // A longer text is cut at the limit. The size is never more than what is unread, so the read
    // below finds all its bytes.
    advertisement.resize(std::min(length, kAdvertisementLimit));
    fields.Read(advertisement.data(), advertisement.size());
    return true;
}

}  // namespace GameMessages
