#include "demohost/inbound.h"

#include <cstdio>

namespace demohost {

namespace {
constexpr uint8_t kNull = 0x00;
constexpr uint8_t kHostZero = 0xF0;
constexpr uint8_t kHostNine = 0xF9;

bool knownAid(uint8_t a)
{
    return (a >= AID_F1 && a <= AID_F12) || (a >= AID_F13 && a <= AID_F24) || a == AID_ENTER || a == AID_HELP
        || a == AID_ROLL_DOWN || a == AID_ROLL_UP;
}

std::string hex(uint8_t b)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", b);
    return buf;
}

unsigned le16(const uint8_t* p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); }
} // namespace

Inbound parseInbound(const std::vector<uint8_t>& rec, const Expect& ex)
{
    Inbound in;
    auto bad = [&](const std::string& why) {
        in.kind = Inbound::Bad;
        in.problem = why;
        return in;
    };
    if (rec.size() < 3)
        return bad("enregistrement de " + std::to_string(rec.size()) + " octet(s), au moins 3 attendus");
    in.row = rec[0];
    in.col = rec[1];
    in.aid = rec[2];
    if (in.row < 1 || in.row > ex.rows || in.col < 1 || in.col > ex.cols)
        return bad("curseur hors écran (" + std::to_string(in.row) + ", " + std::to_string(in.col) + ")");
    std::size_t rest = rec.size() - 3;
    switch (in.aid) {
    case AID_ATTN:
        if (rest != 0)
            return bad("Attn suivi de " + std::to_string(rest) + " octet(s)");
        in.kind = Inbound::Attn;
        return in;
    case AID_HELP_IN_ERROR: {
        if (rest != 2)
            return bad("aide sur erreur de " + std::to_string(rec.size()) + " octets au lieu de 5");
        if (!ex.errorShown)
            return bad("aide sur erreur alors qu'aucune erreur n'est affichée");
        int code = 0;
        for (int i = 3; i < 5; ++i)
            for (int shift : {4, 0}) {
                int d = (rec[i] >> shift) & 0x0F;
                if (d > 9)
                    return bad("code d'erreur non décimal dans l'aide sur erreur");
                code = code * 10 + d;
            }
        in.kind = Inbound::HelpInError;
        in.errorCode = code;
        return in;
    }
    case AID_SYSREQ:
        for (std::size_t i = 3; i < rec.size(); ++i)
            if (rec[i] < kHostZero || rec[i] > kHostNine)
                return bad("option d'appel système non numérique (" + hex(rec[i]) + ")");
        in.kind = Inbound::SysReq;
        in.option.assign(rec.begin() + 3, rec.end());
        return in;
    default:
        break;
    }
    if (!knownAid(in.aid))
        return bad("touche AID inconnue " + hex(in.aid));
    in.kind = Inbound::Aid;
    in.fields.assign(ex.fields.size(), {});
    if (rest == 0)
        return in;
    if (ex.read == ds::ReadKind::None)
        return bad("données de zones sans lecture en attente");
    auto checkData = [&](const std::vector<uint8_t>& d) {
        for (uint8_t b : d)
            if (b == kNull)
                return false;
        return true;
    };
    if (ex.read == ds::ReadKind::InputFields) {
        std::size_t total = 0;
        for (auto& f : ex.fields)
            total += std::size_t(f.length);
        if (rest != total)
            return bad("READ INPUT FIELDS: " + std::to_string(rest) + " octets de zones, " + std::to_string(total)
                       + " attendus (toutes les zones, sans SBA)");
        std::size_t pos = 3;
        for (std::size_t i = 0; i < ex.fields.size(); ++i) {
            in.fields[i].assign(rec.begin() + long(pos), rec.begin() + long(pos + ex.fields[i].length));
            pos += std::size_t(ex.fields[i].length);
            if (!checkData(in.fields[i]))
                return bad("octet nul dans une zone (0x40 attendu)");
        }
        in.anyField = true;
        return in;
    }
    // READ MDT FIELDS: SBA row column, then the field's bytes, in table order.
    std::size_t pos = 3;
    int last = -1;
    while (pos < rec.size()) {
        if (rec[pos] != ds::ORD_SBA)
            return bad("READ MDT FIELDS: " + hex(rec[pos]) + " à l'octet " + std::to_string(pos) + " au lieu de SBA");
        if (pos + 3 > rec.size())
            return bad("READ MDT FIELDS: SBA tronqué");
        int r = rec[pos + 1], c = rec[pos + 2];
        int idx = -1;
        for (std::size_t i = 0; i < ex.fields.size(); ++i)
            if (ex.fields[i].row == r && ex.fields[i].col == c)
                idx = int(i);
        if (idx < 0)
            return bad("READ MDT FIELDS: aucune zone ne commence en (" + std::to_string(r) + ", " + std::to_string(c)
                       + ")");
        if (idx <= last)
            return bad("READ MDT FIELDS: zones hors de l'ordre de la table");
        std::size_t len = std::size_t(ex.fields[idx].length);
        pos += 3;
        if (pos + len > rec.size())
            return bad("READ MDT FIELDS: zone en (" + std::to_string(r) + ", " + std::to_string(c) + ") tronquée ("
                       + std::to_string(rec.size() - pos) + " octets sur " + std::to_string(len) + ")");
        in.fields[idx].assign(rec.begin() + long(pos), rec.begin() + long(pos + len));
        if (!checkData(in.fields[idx]))
            return bad("octet nul dans une zone (0x40 attendu)");
        pos += len;
        last = idx;
        in.anyField = true;
    }
    return in;
}

bool validSavedImage(const std::vector<uint8_t>& img, std::string* why)
{
    auto fail = [&](const std::string& w) {
        if (why)
            *why = w;
        return false;
    };
    using namespace hostlink;
    if (img.size() < kScreenStateSize)
        return fail("image d'écran de " + std::to_string(img.size()) + " octets, moins que les 48 de l'état");
    unsigned fields = le16(img.data()), size = le16(img.data() + 2), rows = le16(img.data() + 4),
             cols = le16(img.data() + 6);
    if (!((rows == kSmallRows && cols == kSmallCols) || (rows == kLargeRows && cols == kLargeCols))
        || size != rows * cols)
        return fail("image d'écran: géométrie " + std::to_string(rows) + " x " + std::to_string(cols) + " pour "
                    + std::to_string(size) + " cellules");
    if (fields > unsigned(kMaxFields))
        return fail("image d'écran: " + std::to_string(fields) + " zones");
    std::size_t expected = kScreenStateSize + size + kFieldRecordSize * fields;
    if (img.size() != expected)
        return fail("image d'écran de " + std::to_string(img.size()) + " octets, " + std::to_string(expected)
                    + " attendus (48 + tampon + 28 par zone)");
    return true;
}

} // namespace demohost
