// The sender check over every kind of data message that names its sender,
// in the forms the clients write them: the speaker's own message passes, the
// same message naming another member (or written as the lounge's own) does
// not, and kinds without a sender field pass as they are.

#include "support/loopback_client.h"
#include "wire/data_sender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvl::wire;

namespace {

const std::string kSelf = "1\x08"
                          "5";
const std::string kOther = "1\x08"
                           "6";
const std::string kSession = kOther + "\x03" + kSelf; // the other owns the room, self challenged

std::string join(const std::vector<std::string> &fields) { return qvl::test::joinAt(fields, '\x02'); }

const std::vector<std::string> kNames = {"Hana", "Hana2"}; // login handle, then a rename
const Speaker kSpeaker{kSelf, "RHANA0000000", kNames};

const std::string kTerms = "OK1\x04"
                           "8x8\x04\x04"
                           "180\x04"
                           "0";

struct Case {
    const char *kind;
    std::string own;                    // as the speaker's client writes it
    std::vector<std::string> forgeries; // the same naming someone else
};

// Each kind as its client writes it, and every sender field it has turned
// to another member (another ID, a name never announced, another AppID).
std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const char *tag : {"TST", "TSF", "TSB", "TSI", "TSU", "TSM", "TSA", "TSE", "TSS"})
        out.push_back({tag, join({tag, kSession, kSelf, "1"}), {join({tag, kSession, kOther, "1"})}});
    out.push_back({"TSO",
                   join({"TSO", kSession, kSelf, kTerms, "Hana", "RHANA0000000"}),
                   {join({"TSO", kSession, kOther, kTerms, "Hana", "RHANA0000000"})}});
    out.push_back({"TSW",
                   join({"TSW", kSession, kSelf, kTerms,
                         "A\x04"
                         "B\x04"
                         "19,"}),
                   {join({"TSW", kSession, kOther, kTerms,
                          "A\x04"
                          "B\x04"
                          "19,"})}});
    out.push_back({"TSR",
                   join({"TSR", kOther, "0", kSelf, "Hana", "RHANA0000000"}),
                   {join({"TSR", kOther, "0", kOther, "Hana", "RHANA0000000"})}});
    out.push_back({"TSK",
                   join({"TSK", kSession, kSelf, "Hana2"}),
                   {join({"TSK", kSession, kOther, "Hana"}), join({"TSK", kSession, kSelf, "Ken"})}});
    out.push_back({"TSC",
                   join({"TSC", kSession, "Hana", "255000000", "hello"}),
                   {join({"TSC", kSession, "Ken", "255000000", "hello"})}});
    out.push_back({"CTR",
                   join({"CTR", "Hana2", kSelf, "255000000", "hi"}),
                   {join({"CTR", "Ken", kSelf, "255000000", "hi"}), join({"CTR", "Hana", kOther, "255000000", "hi"})}});
    out.push_back({"LKS",
                   join({"LKS", "1", "0", "Hana", "RHANA0000000", "Ken", "RKEN00000000"}),
                   {join({"LKS", "1", "0", "Hana", "RKEN00000000", "Ken", "RKEN00000000"})}});
    return out;
}

} // namespace

TEST(SenderCheck, EveryKindPassesFromItsSenderAndNotNamingAnother)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(checkSender(c.own, kSpeaker), SenderVerdict::Own);
        for (const std::string &f : c.forgeries)
            EXPECT_EQ(checkSender(f, kSpeaker), SenderVerdict::Forged) << testing::PrintToString(f);
    }
}

TEST(SenderCheck, TheTagIsThreeBytesInAnyCaseAndFieldsAreCutAsTheClientsCutThem)
{
    // The client takes the first three bytes as the tag and reads field 3
    // wherever the STX fall, so neither trailing bytes on the tag nor a
    // shorter message change what names the sender.
    EXPECT_EQ(checkSender(join({"TSMx", kSession, kOther, "1"}), kSpeaker), SenderVerdict::Forged);
    EXPECT_EQ(checkSender(join({"tsm", kSession, kOther, "1"}), kSpeaker), SenderVerdict::Forged);
    EXPECT_EQ(checkSender(join({"ctr", "Ken", kSelf, "0", "hi"}), kSpeaker), SenderVerdict::Forged);
    EXPECT_EQ(checkSender(join({"TSM", kSession, kOther + "\x04"}), kSpeaker), SenderVerdict::Forged);
    EXPECT_EQ(checkSender(join({"TSM", kSession, kSelf, "1", kOther}), kSpeaker), SenderVerdict::Own);
    // An ID must be the same text, not the same number.
    EXPECT_EQ(checkSender(join({"TSM", kSession,
                                "1\x08"
                                "05",
                                "1"}),
                          kSpeaker),
              SenderVerdict::Forged);
    EXPECT_EQ(checkSender(join({"TSM", kSession,
                                "01\x08"
                                "5",
                                "1"}),
                          kSpeaker),
              SenderVerdict::Forged);
    // A name must be the same bytes, but for control characters, which the
    // login record lost and the clients never show.
    EXPECT_EQ(checkSender(join({"CTR", "hana", kSelf, "0", "hi"}), kSpeaker), SenderVerdict::Forged);
    EXPECT_EQ(checkSender(join({"CTR", "Han", kSelf, "0", "hi"}), kSpeaker), SenderVerdict::Forged);
    EXPECT_EQ(checkSender(join({"CTR", "Hanaa", kSelf, "0", "hi"}), kSpeaker), SenderVerdict::Forged);
    EXPECT_EQ(checkSender(join({"TSC", kSession, "Ha\tna\x7f\xc2\x85", "0", "x"}), kSpeaker), SenderVerdict::Own);
    EXPECT_EQ(checkSender(join({"TSC", kSession, "\x01Ken", "0", "x"}), kSpeaker), SenderVerdict::Forged);
    EXPECT_EQ(checkSender(join({"TSC", kSession, "\x01", "0", "x"}), kSpeaker), SenderVerdict::Forged);
    // An empty sender field names nobody, as does a message cut short.
    EXPECT_EQ(checkSender(join({"TSM", kSession, "", "1"}), kSpeaker), SenderVerdict::Own);
    EXPECT_EQ(checkSender("TSM", kSpeaker), SenderVerdict::Own);
    EXPECT_EQ(checkSender("CTRhello", kSpeaker), SenderVerdict::Own);
}

TEST(SenderCheck, TheLoungesOwnKindsComeFromNoMemberAndOthersPassUnread)
{
    for (const std::string &m : {join({"TSD", "", "the match ends"}), std::string("CTInews\rmore"), std::string("SPT"),
                                 std::string("LKG"), std::string("lkg")}) {
        SCOPED_TRACE(m);
        EXPECT_EQ(checkSender(m, kSpeaker), SenderVerdict::ServerOnly);
    }
    for (const std::string &m : {join({"SPC", "board\x04shape"}), std::string("TSX"), std::string("CT"),
                                 std::string("TS"), std::string(""), std::string("CTQ\x02x")}) {
        SCOPED_TRACE(m);
        EXPECT_EQ(checkSender(m, kSpeaker), SenderVerdict::Unread);
    }
    // A member with no names held (none announced) names nobody else either.
    const Speaker bare{kSelf, "", {}};
    EXPECT_EQ(checkSender(join({"TSC", kSession, "Hana", "0", "x"}), bare), SenderVerdict::Forged);
    EXPECT_EQ(checkSender(join({"LKS", "1", "0", "Hana", "", "Ken", "R"}), bare), SenderVerdict::Own);
}
