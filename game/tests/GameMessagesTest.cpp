// Game messages byte for byte, read back, and refused when cut short; host and client drop a
// message that does not fit with a log line and read the next one.
#include "game/CDataPlayer.h"
#include "game/CDiceClient.h"
#include "game/CDiceServer.h"
#include "game/GameMessages.h"
#include "platform/foundation/Log.h"
#include "platform/peer/Packet.h"
#include "platform/peer/Peer.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace GameMessages;
using plat::peer::BitStream;

std::string hexOfStream(const BitStream& stream) {
    std::string text;
    for (size_t i = 0; i < stream.GetNumberOfBytesUsed(); ++i) {
        char digits[4];
        std::snprintf(digits, sizeof(digits), i ? " %02X" : "%02X", stream.GetData()[i]);
        text += digits;
    }
    return text;
}

// The first `bytes` bytes of the message as a peer hands them out, standing after the identifier
// and, for the two game identifiers, the sub-code.
BitStream fieldsOf(const BitStream& message, size_t bytes) {
    plat::peer::Packet packet;
    packet.data.assign(message.GetData(), message.GetData() + bytes);
    BitStream fields = Fields(packet);
    // The sub-code has to be taken off here, or the readers would take it for their first field.
    if (packet.identifier() == MNET_PLAYGAME_LIAR_DICE || packet.identifier() == MNET_PLAYGAME_BLACK_JACK) {
        uint8_t code = 0;
        EXPECT_TRUE(fields.Read(code));
    }
    return fields;
}

struct MessageCase {
    const char* what;
    BitStream message;
    std::string hex;
    // One for the identifier alone, two with a sub-code. The cuts start here because fieldsOf
    // itself expects the sub-code to be there.
    size_t headerBytes;
    std::function<bool(BitStream&)> read;  // reads and checks the fields; none when there are none
};

// The expected bytes stand as text, so a writer and a reader that change together still fail here.
// A case without a reader has only its bytes checked.
TEST(GameMessages, BytesOnTheWireReadBackAndRefuseShortMessages) {
    // Numbers go out high byte first: 1000000 is 0F4240 in hex, so its uid is sent as 00 0F 42 40.
    // In the player list each uid is followed by a two-byte name length, 00 03 for "Ann", and the
    // letters with no closing zero.
    const std::vector<PlayerEntry> players = {{1000000, "Ann"}, {1000001, "Bo"}};
    // Die faces count from 0 to 5. A round sends a two-byte player count, then four bytes of uid
    // and five of dice for each player, here 2 + 2 + 2 * 9 = 22 bytes with the header.
    const std::vector<DiceEntry> dice = {{1000000, {0, 1, 2, 3, 4}}, {1000001, {5, 5, 0, 0, 1}}};
    const std::vector<MessageCase> cases = {
        {"bid", DiceBid(3, 4), "8D 04 03 04", 2,
         [](BitStream& f) {
             uint8_t face = 0, quantity = 0;
             return ReadDiceBid(f, face, quantity) && face == 3 && quantity == 4;
         }},
        {"challenge", LiarDice(DICE_CHALLENGE), "8D 05", 2, nullptr},
        {"next round", LiarDice(DICE_NEXT), "8D 07", 2, nullptr},
        {"bet", JackBet(150), "8E 05 00 00 00 96", 2,
         [](BitStream& f) {
             uint32_t bet = 0;
             return ReadJackBet(f, bet) && bet == 150;
         }},
        {"stand", BlackJack(JACK_STAND), "8E 08", 2, nullptr},
        {"player list", PlayerList(players), "89 00 02 00 0F 42 40 00 03 41 6E 6E 00 0F 42 41 00 02 42 6F", 1,
         [&](BitStream& f) {
             std::vector<PlayerEntry> read;
             return ReadPlayerList(f, read) && read == players;
         }},
        {"empty player list", PlayerList({}), "89 00 00", 1,
         [](BitStream& f) {
             // Starts with an entry in it, so a reader that only appends, or does nothing for a
             // count of zero, fails.
             std::vector<PlayerEntry> read = {{7, "kept?"}};
             return ReadPlayerList(f, read) && read.empty();
         }},
        {"leave", PlayerLeave(1000001), "8A 00 0F 42 41", 1,
         [](BitStream& f) {
             uint32_t uid = 0;
             return ReadPlayerLeave(f, uid) && uid == 1000001;
         }},
        {"round start", DiceRound(dice), "8D 01 00 02 00 0F 42 40 00 01 02 03 04 00 0F 42 41 05 05 00 00 01", 2,
         [&](BitStream& f) {
             std::vector<DiceEntry> read;
             return ReadDiceRound(f, read) && read == dice;
         }},
        {"turn", DiceTurnMessage({1000001, 2, 3}), "8D 03 00 0F 42 41 02 03", 2,
         [](BitStream& f) {
             DiceTurn turn;
             return ReadDiceTurn(f, turn) && turn == DiceTurn{1000001, 2, 3};
         }},
        {"challenge result", DiceResult(1000000, 1000001), "8D 06 00 0F 42 40 00 0F 42 41", 2,
         [](BitStream& f) {
             uint32_t winner = 0, loser = 0;
             return ReadDiceResult(f, winner, loser) && winner == 1000000 && loser == 1000001;
         }},
        {"deal", JackDealMessage({{0, 51}, {12, 25}}), "8E 04 00 33 0C 19", 2,
         [](BitStream& f) {
             JackDeal deal;
             return ReadJackDeal(f, deal) && deal == JackDeal{{0, 51}, {12, 25}};
         }},
        {"card", JackCard(38), "8E 0D 26", 2,
         [](BitStream& f) {
             uint8_t card = 0;
             return ReadJackCard(f, card) && card == 38;
         }},
        {"dealer busted with blackjack bit", DealerHand(22, true), "8E 0E 16 80", 2,
         [](BitStream& f) {
             // The total takes a byte, 22 being 16 in hex, and the flag a single bit, the highest
             // of the next byte, so true shows as 80.
             uint8_t total = 0;
             bool blackjack = false;
             return ReadDealerHand(f, total, blackjack) && total == 22 && blackjack;
         }},
        {"rank", JackRank(0), "8E 0F 00", 2,
         [](BitStream& f) {
             uint8_t rank = 9;
             return ReadJackRank(f, rank) && rank == 0;
         }},
        {"login reply", LoginReply(1), "88 01", 1,
         [](BitStream& f) {
             uint8_t result = 0;
             return ReadLoginReply(f, result) && result == 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hexOfStream(c.message), c.hex);
        if (!c.read) {
            continue;
        }
        const size_t whole = c.message.GetNumberOfBytesUsed();
        BitStream fields = fieldsOf(c.message, whole);
        EXPECT_TRUE(c.read(fields));
        // For the bid, four bytes with a two-byte header, the cuts are 2 and 3: no fields at all,
        // then a face without its quantity. Each cut must be refused, so a reader has to check
        // every read and not only the first.
        for (size_t cut = c.headerBytes; cut < whole; ++cut) {
            BitStream shorter = fieldsOf(c.message, cut);
            EXPECT_FALSE(c.read(shorter)) << "cut to " << cut << " bytes";
        }
    }
    // Three whole bytes and the one flag bit, 3 * 8 + 1. The hex text would look the same if the
    // flag were sent as a whole byte of 80.
    EXPECT_EQ(DealerHand(22, true).GetNumberOfBitsUsed(), 25u);
}

TEST(GameMessages, LoginCarriesSettingsAndHostReadsOnlyTheName) {
    TestHome home;
    plat::Value settings;
    settings["gameLoginTag"] = "jCO odpomujjvv sjjw";
    home.writeConfig(settings);
    const BitStream login = Login("Ann", "Harbor Lid Quietude");
    // The identifier stands in a literal of its own because the A of "Ann" is a hex digit and
    // would be drawn into the escape. The zeros are added as characters, since a literal turned
    // into a string ends at its first zero.
    EXPECT_EQ(std::string(login.GetData(), login.GetData() + login.GetNumberOfBytesUsed()),
              std::string("\x87") + "Ann" + '\0' + "Harbor Lid Quietude" + '\0' + "jCO odpomujjvv sjjw" + '\0');

    home.writeConfig(plat::Value(Json::objectValue));
    EXPECT_EQ(hexOfStream(Login("Bo", "")), "87 42 6F 00 00 00");  // unset: each a zero alone

    struct NameCase {
        std::string bytes;  // after the identifier
        bool read;
        std::string name;
    };
    // Lengths are given where a zero is part of the bytes: 3 + 1 + 6 + 1 = 11 for the first. A
    // lone zero is an empty name and is accepted; a message with nothing after its identifier is
    // refused.
    const std::vector<NameCase> names = {
        {std::string("Ann\0secret\0", 11), true, "Ann"},
        {"Ann", true, "Ann"},  // no zero: up to the end of the message
        {std::string("\0", 1), true, ""},
        {std::string(300, 'x'), true, std::string(255, 'x')},
        {"", false, ""},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.bytes.size());
        BitStream message;
        message.Write(uint8_t(MNET_LOGIN));
        message.Write(c.bytes.data(), c.bytes.size());
        BitStream fields = fieldsOf(message, message.GetNumberOfBytesUsed());
        std::string name = "before";
        EXPECT_EQ(ReadLogin(fields, name), c.read);
        if (c.read) {
            EXPECT_EQ(name, c.name);
        }
    }
}

TEST(GameMessages, PlayerListNamesAreCutAndEmptyNamesStayEmpty) {
    // The long name comes first: however it is cut, the reader has to stand at the end of what was
    // sent for it, or the two entries after it come out wrong.
    const std::vector<PlayerEntry> sent = {{1, std::string(300, 'n')}, {2, ""}, {3, "Cy"}};
    BitStream fields = fieldsOf(PlayerList(sent), PlayerList(sent).GetNumberOfBytesUsed());
    std::vector<PlayerEntry> read;
    ASSERT_TRUE(ReadPlayerList(fields, read));
    EXPECT_EQ(read, (std::vector<PlayerEntry>{{1, std::string(255, 'n')}, {2, ""}, {3, "Cy"}}));
}

TEST(GameMessages, AdvertisementsAndTheirAnswers) {
    // Two letters pick the game, then come the number as a digit, a 6 for true or a full stop for
    // false, and the game's name from the fifth character on. Letters that name no game give an
    // empty text.
    EXPECT_EQ(Advertisement("LD", 2, true), "LD26Liar's Dice");
    EXPECT_EQ(Advertisement("BJ", 3, false), "BJ3.Black Jack");
    EXPECT_EQ(Advertisement("BJ", 0, true), "BJ06Black Jack");
    EXPECT_EQ(Advertisement("XX", 1, true), "");
    EXPECT_EQ(GameName("LD26Liar's Dice"), "Liar's Dice");

    struct PongCase {
        std::string answer;
        bool host;
        std::string advertisement;
    };
    // The limit lies between seven and eight bytes. A shorter answer is no host's: the stamp still
    // comes out, but the old text is emptied instead of being left.
    const std::vector<PongCase> pongs = {
        {"LD26Liar's Dice", true, "LD26Liar's Dice"},
        {"LD26Liar", true, "LD26Liar"},  // eight bytes are enough
        {"LD26Lia", false, ""},
        {std::string(300, 'a'), true, std::string(255, 'a')},
    };
    for (const auto& c : pongs) {
        SCOPED_TRACE(c.answer);
        BitStream fields;
        fields.Write(uint32_t(77));
        fields.Write(c.answer.data(), c.answer.size());
        uint32_t stamp = 0;
        std::string advertisement = "old";
        EXPECT_EQ(ReadPong(fields, stamp, advertisement), c.host);
        EXPECT_EQ(stamp, 77u);
        EXPECT_EQ(advertisement, c.advertisement);
    }
    BitStream noStamp;
    noStamp.Write(uint8_t(1));
    uint32_t stamp = 0;
    std::string advertisement;
    EXPECT_FALSE(ReadPong(noStamp, stamp, advertisement));
}

plat::peer::Packet packetOf(const BitStream& message, size_t bytes, uint32_t sender = 0x7F000002u) {
    plat::peer::Packet packet;
    packet.systemAddress = plat::peer::SystemAddress(sender, 55015);
    packet.data.assign(message.GetData(), message.GetData() + bytes);
    return packet;
}

plat::peer::Packet packetOf(const BitStream& message) {
    return packetOf(message, message.GetNumberOfBytesUsed());
}

// Counts over the whole capture, so a second check that still finds 1 means nothing more was
// dropped.
size_t dropLines(const plat::LogCapture& log) {
    size_t count = 0;
    for (const auto& line : log.lines()) {
        count += line.find("does not fit: dropped") != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST(GameMessages, ClientDropsMisfitsWithALogLineAndReadsTheNextMessage) {
    TestHome home;
    CDiceClient client;
    // The turns sent below name the uids 1 and 2, so both players have to be known first.
    auto list = packetOf(PlayerList({{1, "Ann"}, {2, "Bo"}}));
    client.OnReceive(&list);
    ASSERT_EQ(client.GetPlayers().size(), 2u);

    const BitStream two = PlayerList({{1, "Ann"}, {2, "Bo"}});
    std::vector<uint8_t> promised(two.GetData(), two.GetData() + two.GetNumberOfBytesUsed());
    promised[2] = 3;  // the count, bytes 1-2: three promised, two given
    const BitStream promisedThree(promised.data(), promised.size());
    // The count says 65535 players, yet only four bytes follow, too few for even one.
    const std::vector<uint8_t> bigRound = {MNET_PLAYGAME_LIAR_DICE, DICE_ROUND, 0xFF, 0xFF, 0, 0, 0, 1};

    struct Misfit {
        const char* what;
        plat::peer::Packet packet;
    };
    // Some messages are too short for their fields, others are whole with a value out of range.
    // Faces end at 5 and cards at 51, so 6 and 52 are the first values refused. A whole turn is
    // eight bytes, so the cut at 5 falls inside its uid.
    const std::vector<Misfit> misfits = {
        {"turn cut short", packetOf(DiceTurnMessage({2, 3, 4}), 5)},
        {"turn with face 6", packetOf(DiceTurnMessage({2, 6, 4}))},
        {"dice message without its sub-code", packetOf(LiarDice(DICE_TURN), 1)},
        {"player list promising three players", packetOf(promisedThree)},
        {"round with a die of 6", packetOf(DiceRound({{1, {0, 1, 2, 3, 6}}, {2, {0, 0, 0, 0, 0}}}))},
        {"round counting 65535 players", packetOf(BitStream(bigRound.data(), bigRound.size()))},
        {"card 52", packetOf(JackCard(52))},
        {"deal with card 52", packetOf(JackDealMessage({{0, 52}, {1, 2}}))},
        {"dealer hand without its blackjack bit", packetOf(DealerHand(20, false), 3)},
        {"login reply without its result", packetOf(LoginReply(1), 1)},
        {"leave cut short", packetOf(PlayerLeave(1), 3)},
    };
    uint8_t quantity = 1;
    for (auto misfit : misfits) {
        SCOPED_TRACE(misfit.what);
        plat::LogCapture log;
        CDataPlayer* before = client.m_pTurnYour;
        client.OnReceive(&misfit.packet);
        EXPECT_EQ(dropLines(log), 1u);
        // A misfit must leave the state as it was: the turn stays with the same player, and
        // neither the list promising three nor the cut leave changes the two players.
        EXPECT_EQ(client.m_pTurnYour, before);
        EXPECT_EQ(client.GetPlayers().size(), 2u);

        // This makes it 2 on the first pass, giving uid 2 % 2 + 1 = 1, then 3 and uid 2, and so
        // on. Player and bid both differ from the pass before, so an ignored message cannot pass
        // on leftovers.
        ++quantity;
        auto next = packetOf(DiceTurnMessage({quantity % 2 + 1u, 1, quantity}));
        client.OnReceive(&next);
        ASSERT_NE(client.m_pTurnYour, nullptr);
        EXPECT_EQ(client.m_pTurnYour->m_uid, quantity % 2 + 1u);
        EXPECT_EQ(client.m_pTurnYour->m_bidNum, quantity);
        EXPECT_EQ(dropLines(log), 1u);
    }
}

// A host on a peer that is never started: what it sends goes nowhere.
struct UnstartedHost : CDiceServer {
    UnstartedHost() { m_pPeer = std::make_unique<plat::peer::Peer>(); }
};

TEST(GameMessages, HostDropsALoginCutToItsIdentifierAndTakesTheNextOne) {
    TestHome home;
    UnstartedHost host;
    plat::LogCapture log;
    // One byte is the identifier with no name after it, which ReadLogin refuses.
    auto cut = packetOf(Login("Ann", ""), 1);
    host.OnReceive(&cut);
    EXPECT_EQ(dropLines(log), 1u);
    EXPECT_TRUE(host.GetPlayers().empty());

    // It has the same sender as the cut login, so one refusal must not keep a peer out.
    auto whole = packetOf(Login("Ann", ""));
    host.OnReceive(&whole);
    ASSERT_EQ(host.GetPlayers().size(), 1u);
    EXPECT_EQ(host.GetPlayers()[0]->m_strName, "Ann");
    EXPECT_EQ(dropLines(log), 1u);
}

}  // namespace
