-- Wireshark dissector for VEXO, the TRX-510's device protocol: UDP datagrams to and from port
-- 64512 with a 36-byte header, attribute entries and an optional HMAC-MD5 digest.
--
-- Load it for one run:   tshark -X lua_script:vexo.lua -r capture.pcap
-- or put it in a Lua plugin folder ("tshark -G folders" names them), e.g.
--                        ~/.local/lib/wireshark/plugins/vexo.lua
-- Preferences (Edit > Preferences > Protocols > VEXO, or tshark -o vexo.NAME:VALUE):
--   vexo.verify_digest  check the digest of get and set requests with vexo.password
--   vexo.password       the router's administrator password (the factory password is empty)
--   vexo.show_secrets   show the values of password and key attributes
--
-- Malformed is what the library's receive checks drop: a datagram shorter than its header, a
-- wrong magic, a length field that differs from the bytes received, a version other than 2, or
-- attribute entries that do not fit the datagram or do not add up to its length.

local vexo = Proto("vexo", "VEXO device protocol")

local PORT = 64512
local HEADER_SIZE = 36
local MAGIC = "\9\43\19\56"

local opcode_names = {
    [1] = "Discover request", [2] = "Discover response",
    [3] = "Set request", [4] = "Set response",
    [5] = "Get request", [6] = "Get response",
}
local opcode_verbs = { [1] = "discover", [2] = "discover", [3] = "set", [4] = "set", [5] = "get", [6] = "get" }

-- The router's result codes, as the emulator answers them.
local result_names = {
    [0] = "OK",
    [1] = "refused: the digest did not verify",
    [2] = "refused: attribute cannot be written",
    [3] = "refused: value not allowed",
    [4] = "device error: the settings could not be saved",
}

local DIGEST_BAD, DIGEST_GOOD, DIGEST_UNVERIFIED, DIGEST_ABSENT = 0, 1, 2, 3
local digest_status_names = {
    [DIGEST_BAD] = "Bad", [DIGEST_GOOD] = "Good",
    [DIGEST_UNVERIFIED] = "Unverified", [DIGEST_ABSENT] = "Not present",
}

-- The attributes the router knows (the emulator's catalogue) and the four of discovery.
-- secret: the value is a password or key; format: how raw discovery values read as text.
local catalogue = {
    ["1.0.2"] = { name = "attribute groups", format = "groups" },
    ["1.0.5"] = { name = "device name" },
    ["1.0.7"] = { name = "device MAC address", format = "mac" },
    ["1.0.8"] = { name = "device IPv4 address", format = "ipv4" },
    ["10.1.1"] = { name = "restart command" },
    ["10.1.2"] = { name = "restart duration in seconds" },
    ["10.1.3"] = { name = "save command" },
    ["11.0.1"] = { name = "WAN detection code" },
    ["11.0.2"] = { name = "WAN port link" },
    ["11.1.1"] = { name = "login probe" },
    ["11.1.2"] = { name = "WAN connection state" },
    ["11.1.3"] = { name = "Ethernet WAN addressing (1 dynamic, 0 static)" },
    ["11.1.4"] = { name = "static WAN IPv4 address" },
    ["11.1.5"] = { name = "static WAN subnet mask" },
    ["11.1.6"] = { name = "static WAN default gateway" },
    ["11.1.7"] = { name = "primary DNS server" },
    ["11.1.8"] = { name = "secondary DNS server" },
    ["11.1.10"] = { name = "cloned WAN MAC address" },
    ["11.1.11"] = { name = "MAC cloning on" },
    ["11.1.12.1"] = { name = "BigPond on" },
    ["11.1.12.2.1"] = { name = "BigPond user name" },
    ["11.1.12.2.2"] = { name = "BigPond password", secret = true },
    ["11.1.12.2.3"] = { name = "BigPond login server" },
    ["11.1.12.2.4"] = { name = "BigPond account setting" },
    ["11.2.2"] = { name = "PPP connection state" },
    ["11.2.4"] = { name = "PPP user name" },
    ["11.2.5"] = { name = "PPP password", secret = true },
    ["11.2.12.1"] = { name = "PPTP on" },
    ["11.2.12.5"] = { name = "PPTP server address" },
    ["11.2.13.1"] = { name = "L2TP on" },
    ["11.2.13.5"] = { name = "L2TP server address" },
    ["11.2.14"] = { name = "PPP kind (0 PPPoE, 1 PPTP, 2 L2TP)" },
    ["11.2.16"] = { name = "cloned WAN MAC address (PPP)" },
    ["11.2.17"] = { name = "MAC cloning on (PPP)" },
    ["12.3.1.5"] = { name = "wireless network name" },
    ["12.3.1.7"] = { name = "wireless channel" },
    ["12.3.1.9"] = { name = "automatic wireless channel" },
    ["12.3.2.1"] = { name = "wireless security kind (0 none or WEP, 4 WPA-PSK, 6 WPA2-PSK)" },
    ["12.3.2.2.1"] = { name = "WEP on" },
    ["12.3.2.2.2"] = { name = "WEP setting 2" },
    ["12.3.2.2.3"] = { name = "WEP setting 3" },
    ["12.3.2.2.4"] = { name = "WEP key length in bits" },
    ["12.3.2.2.5"] = { name = "WEP key", secret = true },
    ["12.3.2.4.1"] = { name = "WPA setting 1" },
    ["12.3.2.4.2"] = { name = "WPA pre-shared key", secret = true },
}

local HIDDEN = "(hidden)"

local f = {
    magic = ProtoField.bytes("vexo.magic", "Magic"),
    opcode = ProtoField.uint8("vexo.opcode", "Opcode", base.DEC, opcode_names),
    sequence = ProtoField.uint8("vexo.sequence", "Sequence"),
    length = ProtoField.uint16("vexo.length", "Length"),
    reserved8 = ProtoField.uint16("vexo.reserved8", "Reserved", base.HEX),
    flags = ProtoField.uint8("vexo.flags", "Flags", base.HEX),
    result = ProtoField.uint8("vexo.flags.result", "Result code", base.DEC, result_names, 0x0F),
    auth = ProtoField.uint8("vexo.flags.digest", "Digest flag", base.DEC, nil, 0x70),
    flag7 = ProtoField.uint8("vexo.flags.reserved", "Reserved", base.DEC, nil, 0x80),
    reserved11 = ProtoField.uint8("vexo.reserved11", "Reserved", base.HEX),
    digest = ProtoField.bytes("vexo.digest", "Digest"),
    digest_status = ProtoField.uint8("vexo.digest.status", "Digest status", base.DEC, digest_status_names),
    mac = ProtoField.ether("vexo.mac", "MAC address"),
    version = ProtoField.uint8("vexo.version", "Version"),
    reserved35 = ProtoField.uint8("vexo.reserved35", "Reserved", base.HEX),
    attributes = ProtoField.uint16("vexo.attributes", "Attributes"),
    attribute = ProtoField.none("vexo.attribute", "Attribute"),
    id_length = ProtoField.uint8("vexo.attribute.id_length", "ID length"),
    id = ProtoField.string("vexo.attribute.id", "ID"),
    name = ProtoField.string("vexo.attribute.name", "Name"),
    entry_length = ProtoField.uint16("vexo.attribute.entry_length", "Entry length"),
    value_length = ProtoField.uint16("vexo.attribute.value_length", "Value length"),
    value = ProtoField.string("vexo.attribute.value", "Value"),
    unread = ProtoField.bytes("vexo.unread", "Bytes the receiver does not read"),
    request_in = ProtoField.framenum("vexo.request_in", "Request in frame", base.NONE, frametype.REQUEST),
    response_in = ProtoField.framenum("vexo.response_in", "Response in frame", base.NONE, frametype.RESPONSE),
}
vexo.fields = f

local e = {
    malformed = ProtoExpert.new("vexo.malformed", "Malformed VEXO datagram",
                                expert.group.MALFORMED, expert.severity.ERROR),
    bad_digest = ProtoExpert.new("vexo.digest.bad", "Digest does not verify",
                                 expert.group.CHECKSUM, expert.severity.WARN),
    no_digest = ProtoExpert.new("vexo.digest.missing", "Request without a digest",
                                expert.group.SECURITY, expert.severity.NOTE),
    refused = ProtoExpert.new("vexo.refused", "Request refused",
                              expert.group.RESPONSE_CODE, expert.severity.NOTE),
    ignored = ProtoExpert.new("vexo.ignored", "Ignored by the receiver",
                              expert.group.PROTOCOL, expert.severity.WARN),
    unread = ProtoExpert.new("vexo.unread", "Bytes the receiver does not read",
                             expert.group.UNDECODED, expert.severity.NOTE),
}
vexo.experts = e

vexo.prefs.verify_digest = Pref.bool("Verify digests",
    false, "Check the HMAC-MD5 digest of get and set requests with the administrator password")
vexo.prefs.password = Pref.string("Administrator password",
    "", "The router's administrator password (the factory password is empty)")
vexo.prefs.show_secrets = Pref.bool("Show passwords and keys",
    false, "Show the values of password and key attributes instead of " .. HIDDEN)

---------------------------------------------------------------------------------------------
-- MD5 (RFC 1321) and HMAC-MD5 (RFC 2104) on byte strings; Wireshark's Lua has no hash.

local band, bor, bxor, bnot, lrotate = bit32.band, bit32.bor, bit32.bxor, bit32.bnot, bit32.lrotate

local MD5_K = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
}
local MD5_S = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
}

local function le32(n)
    return string.char(band(n, 0xff), band(bit32.rshift(n, 8), 0xff),
                       band(bit32.rshift(n, 16), 0xff), band(bit32.rshift(n, 24), 0xff))
end

local function md5(message)
    local bits = #message * 8
    message = message .. "\128" .. string.rep("\0", (55 - #message) % 64)
        .. le32(bits % 2^32) .. le32(math.floor(bits / 2^32))
    local h0, h1, h2, h3 = 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476
    local x = {}
    for chunk = 1, #message, 64 do
        for j = 0, 15 do
            local b1, b2, b3, b4 = message:byte(chunk + j * 4, chunk + j * 4 + 3)
            x[j] = b1 + b2 * 0x100 + b3 * 0x10000 + b4 * 0x1000000
        end
        local a, b, c, d = h0, h1, h2, h3
        for i = 0, 63 do
            local fv, g
            if i < 16 then
                fv, g = bor(band(b, c), band(bnot(b), d)), i
            elseif i < 32 then
                fv, g = bor(band(d, b), band(bnot(d), c)), (5 * i + 1) % 16
            elseif i < 48 then
                fv, g = bxor(b, c, d), (3 * i + 5) % 16
            else
                fv, g = bxor(c, bor(b, bnot(d))), (7 * i) % 16
            end
            local rotated = lrotate(a + fv + MD5_K[i + 1] + x[g], MD5_S[i + 1])
            a, b, c, d = d, (b + rotated) % 2^32, b, c
        end
        h0, h1, h2, h3 = (h0 + a) % 2^32, (h1 + b) % 2^32, (h2 + c) % 2^32, (h3 + d) % 2^32
    end
    return le32(h0) .. le32(h1) .. le32(h2) .. le32(h3)
end

local function xor_bytes(text, byte)
    return (text:gsub(".", function(ch) return string.char(bxor(ch:byte(), byte)) end))
end

local function hmac_md5(key, message)
    if #key > 64 then
        key = md5(key)
    end
    key = key .. string.rep("\0", 64 - #key)
    return md5(xor_bytes(key, 0x5c) .. md5(xor_bytes(key, 0x36) .. message))
end

---------------------------------------------------------------------------------------------
-- Texts: the router's values are Windows-1252 bytes; the password preference is UTF-8.

local cp1252_high = {
    [0x20AC] = 0x80, [0x201A] = 0x82, [0x0192] = 0x83, [0x201E] = 0x84, [0x2026] = 0x85,
    [0x2020] = 0x86, [0x2021] = 0x87, [0x02C6] = 0x88, [0x2030] = 0x89, [0x0160] = 0x8A,
    [0x2039] = 0x8B, [0x0152] = 0x8C, [0x017D] = 0x8E, [0x2018] = 0x91, [0x2019] = 0x92,
    [0x201C] = 0x93, [0x201D] = 0x94, [0x2022] = 0x95, [0x2013] = 0x96, [0x2014] = 0x97,
    [0x02DC] = 0x98, [0x2122] = 0x99, [0x0161] = 0x9A, [0x203A] = 0x9B, [0x0153] = 0x9C,
    [0x017E] = 0x9E, [0x0178] = 0x9F,
    [0x81] = 0x81, [0x8D] = 0x8D, [0x8F] = 0x8F, [0x90] = 0x90, [0x9D] = 0x9D,
}

-- The key bytes a client makes of the password: each character in Windows-1252, "?" where it
-- has none.
local function password_key(text)
    local out = {}
    local i = 1
    while i <= #text do
        local c = text:byte(i)
        local code, size
        if c < 0x80 then code, size = c, 1
        elseif c >= 0xF0 then code, size = band(c, 0x07), 4
        elseif c >= 0xE0 then code, size = band(c, 0x0F), 3
        elseif c >= 0xC0 then code, size = band(c, 0x1F), 2
        else code, size = nil, 1 end
        for k = 1, size - 1 do
            local cont = text:byte(i + k)
            if code == nil or cont == nil or band(cont, 0xC0) ~= 0x80 then code = nil break end
            code = code * 64 + band(cont, 0x3F)
        end
        i = i + size
        if code ~= nil and (code < 0x80 or (code >= 0xA0 and code <= 0xFF)) then
            out[#out + 1] = string.char(code)
        else
            out[#out + 1] = string.char(code ~= nil and cp1252_high[code] or 0x3F)
        end
    end
    return table.concat(out)
end

local function hex(raw)
    return (raw:gsub(".", function(ch) return string.format("%02X", ch:byte()) end))
end

local function dotted_id(raw)
    local parts = {}
    for k = 1, #raw do
        parts[k] = tostring(raw:byte(k))
    end
    return table.concat(parts, ".")
end

-- The value as text; a discover response's attributes are raw bytes of their own form.
local function value_text(known, range, raw_forms)
    local raw = range:raw()
    local format = raw_forms and known and known.format
    if format == "mac" and #raw == 6 then
        return (hex(raw):gsub("(..)", "%1:"):sub(1, -2))
    elseif format == "ipv4" and #raw == 4 then
        return string.format("%d.%d.%d.%d", raw:byte(1, 4))
    elseif format == "groups" then
        local groups = {}
        for k = 1, #raw do groups[k] = tostring(raw:byte(k)) end
        return table.concat(groups, ", ")
    end
    return range:string(ENC_WINDOWS_1252)
end

---------------------------------------------------------------------------------------------
-- Requests and their responses: a response goes to the port its request came from and carries
-- the request's sequence.

local requests = {}          -- "port:sequence" -> the latest request seen
local request_of_frame = {}  -- response frame -> its request
local response_of_frame = {} -- request frame -> first response frame

function vexo.init()
    requests, request_of_frame, response_of_frame = {}, {}, {}
end

---------------------------------------------------------------------------------------------

local function is_request(opcode)
    return opcode == 1 or opcode == 3 or opcode == 5
end

-- The entry numbered number at offset, or nil and why when its length byte, ID and entry
-- length do not fit the datagram or the entry length does not cover them.
local function read_entry(tvb, offset, size, number)
    local past_end = "attribute entry " .. number .. " runs past the end of the datagram"
    if offset >= size then return nil, past_end end
    local id_length = tvb(offset, 1):uint()
    if offset + 1 + id_length + 2 > size then return nil, past_end end
    local entry_length = tvb(offset + 1 + id_length, 2):uint()
    if entry_length < id_length + 3 then
        return nil, "attribute entry " .. number .. " is shorter than its own ID"
    end
    return { offset = offset, id_length = id_length, entry_length = entry_length }
end

-- The entries as the receiver walks them: a get request's entries have no value bytes, while
-- their entry lengths still count the remaining length down. Returns the entries, why the
-- receiver drops the datagram (nil when it takes it) and the offset where its reading ended.
local function walk_entries(tvb, size, opcode)
    local entries = {}
    local offset = HEADER_SIZE
    local remaining = size - HEADER_SIZE
    while remaining ~= 0 do
        local entry, problem = read_entry(tvb, offset, size, #entries + 1)
        if entry == nil then
            return entries, problem, offset
        end
        entries[#entries + 1] = entry
        if opcode == 5 then
            entry.short = true
            if entry.entry_length > remaining then
                return entries, "entry lengths add up to more than the datagram's attribute area", offset
            end
            offset = offset + 1 + entry.id_length + 2
        else
            if entry.entry_length > remaining then
                return entries, "attribute entry " .. #entries .. " is longer than the rest of the datagram", offset
            end
            offset = offset + entry.entry_length
        end
        remaining = remaining - entry.entry_length
    end
    return entries, nil, offset
end

local function add_entry(tree, tvb, entry, size, show_secrets, raw_forms)
    local offset, id_length = entry.offset, entry.id_length
    local id_text = id_length > 0 and dotted_id(tvb:raw(offset + 1, id_length)) or ""
    local known = catalogue[id_text]
    local value_offset = offset + 1 + id_length + 2
    local value_length = entry.short and 0 or math.min(entry.entry_length - id_length - 3, size - value_offset)
    local total = entry.short and id_length + 3 or value_offset - offset + value_length

    local node = tree:add(f.attribute, tvb(offset, total))
    node:add(f.id_length, tvb(offset, 1))
    node:add(f.id, tvb(offset + (id_length > 0 and 1 or 0), math.max(id_length, 1)), id_text)
    if known then
        node:add(f.name, known.name):set_generated()
    end
    node:add(f.entry_length, tvb(offset + 1 + id_length, 2))
    local text = nil
    if not entry.short then
        node:add(f.value_length, value_length):set_generated()
        if value_length > 0 then
            text = value_text(known, tvb(value_offset, value_length), raw_forms)
            if known and known.secret and not show_secrets then text = HIDDEN end
            node:add(f.value, tvb(value_offset, value_length), text)
        else
            text = ""
            node:add(f.value, "")
        end
    end

    local label = "Attribute " .. (id_length > 0 and id_text or "(empty ID)")
    if known then label = label .. " (" .. known.name .. ")" end
    if text ~= nil then label = label .. " = \"" .. text .. "\"" end
    node:set_text(label)
    return { id = id_text, value = text }
end

local function join_ids(attributes)
    local ids = {}
    for k, a in ipairs(attributes) do ids[k] = a.id end
    return table.concat(ids, ", ")
end

local function conversation_text(opcode, result, attributes, request)
    local verb = opcode_verbs[opcode] or ("opcode " .. opcode)
    if opcode == 1 then
        return "discover"
    elseif opcode == 5 then
        return (("get " .. join_ids(attributes)):gsub(" $", ""))
    elseif opcode == 3 then
        local pairs_text = {}
        for k, a in ipairs(attributes) do pairs_text[k] = a.id .. "=" .. a.value end
        return (("set " .. table.concat(pairs_text, ", ")):gsub(" $", ""))
    end
    local asked = request and request.attributes and #request.attributes > 0
        and (" " .. join_ids(request.attributes)) or ""
    if result ~= 0 then
        return verb .. asked .. " → " .. (result_names[result] or "refused") .. " (result code " .. result .. ")"
    elseif opcode == 4 then
        return verb .. asked .. " → accepted"
    elseif opcode == 2 then
        local by_id = {}
        for _, a in ipairs(attributes) do by_id[a.id] = a.value end
        local parts = {}
        for _, id in ipairs({ "1.0.5", "1.0.7", "1.0.8" }) do
            if by_id[id] ~= nil then parts[#parts + 1] = by_id[id] end
        end
        return verb .. " → " .. (#parts > 0 and table.concat(parts, ", ") or "(no attributes)")
    end
    local answers = {}
    for k, a in ipairs(attributes) do answers[k] = a.id .. " → " .. a.value end
    return verb .. " " .. (#answers > 0 and table.concat(answers, ", ") or "→ (no attributes)")
end

function vexo.dissector(tvb, pinfo, tree)
    local size = tvb:len()
    if size == 0 then return 0 end
    pinfo.cols.protocol = "VEXO"
    local root = tree:add(vexo, tvb())
    local problems = {}
    local function malformed(reason)
        problems[#problems + 1] = reason
        root:add_proto_expert_info(e.malformed, "Malformed: " .. reason)
    end

    if size < HEADER_SIZE then
        malformed("datagram of " .. size .. " bytes is shorter than the 36-byte header")
        pinfo.cols.info = "VEXO [Malformed: " .. problems[1] .. "]"
        root:set_text("VEXO, " .. size .. " bytes")
        return size
    end

    local opcode = tvb(4, 1):uint()
    local sequence = tvb(5, 1):uint()
    local length_field = tvb(6, 2):uint()
    local flags = tvb(10, 1):uint()
    local result = band(flags, 0x0F)
    local auth_flag = band(bit32.rshift(flags, 4), 0x07)

    local magic_item = root:add(f.magic, tvb(0, 4))
    if tvb:raw(0, 4) ~= MAGIC then
        malformed("wrong magic (09 2B 13 38 expected)")
        magic_item:append_text(" (wrong)")
    end
    root:add(f.opcode, tvb(4, 1))
    root:add(f.sequence, tvb(5, 1))
    local length_item = root:add(f.length, tvb(6, 2))
    if length_field ~= tvb:reported_len() then
        malformed("length field " .. length_field .. " differs from the " .. tvb:reported_len() .. " bytes received")
        length_item:append_text(" (" .. tvb:reported_len() .. " received)")
    end
    root:add(f.reserved8, tvb(8, 2))
    local flags_item = root:add(f.flags, tvb(10, 1))
    flags_item:add(f.result, tvb(10, 1))
    flags_item:add(f.auth, tvb(10, 1))
    flags_item:add(f.flag7, tvb(10, 1))
    flags_item:append_text(", result " .. result .. (auth_flag == 1 and ", digest present" or ""))
    root:add(f.reserved11, tvb(11, 1))
    local digest_item = root:add(f.digest, tvb(12, 16))
    root:add(f.mac, tvb(28, 6))
    local version = tvb(34, 1):uint()
    local version_item = root:add(f.version, tvb(34, 1))
    if version ~= 2 then
        malformed("version " .. version .. " (2 expected)")
        version_item:append_text(" (2 expected)")
    end
    root:add(f.reserved35, tvb(35, 1))

    -- The attribute area as the receiver reads it.
    local area_read = opcode ~= 1 and opcode ~= 4
    local attributes = {}
    if size > HEADER_SIZE or area_read then
        if area_read then
            local entries, problem, stop = walk_entries(tvb, size, opcode)
            local counted = root:add(f.attributes, #entries):set_generated()
            local show_secrets = vexo.prefs.show_secrets
            for _, entry in ipairs(entries) do
                attributes[#attributes + 1] = add_entry(root, tvb, entry, size, show_secrets, opcode == 2)
            end
            if problem ~= nil then
                -- A response with a result code other than 0 is not read, and neither is its area.
                if is_request(opcode) or result == 0 then
                    malformed(problem)
                else
                    counted:append_text(" (" .. problem .. "; not read with result code " .. result .. ")")
                end
            elseif stop < size then
                root:add(f.unread, tvb(stop, size - stop))
                    :add_proto_expert_info(e.unread, (size - stop) .. " bytes after the entries that the entry lengths account for")
            end
        elseif size > HEADER_SIZE then
            root:add(f.unread, tvb(HEADER_SIZE, size - HEADER_SIZE))
        end
    end

    -- The digest, checked as the device checks it: get and set requests only.
    local status
    if auth_flag ~= 1 then
        status = DIGEST_ABSENT
    elseif (opcode == 3 or opcode == 5) and vexo.prefs.verify_digest and #problems == 0
            and tvb:len() == tvb:reported_len() then
        local datagram = tvb:raw(0, size)
        local zeroed = datagram:sub(1, 12) .. string.rep("\0", 16) .. datagram:sub(29)
        local expected = hmac_md5(password_key(vexo.prefs.password), zeroed)
        status = expected == tvb:raw(12, 16) and DIGEST_GOOD or DIGEST_BAD
    else
        status = DIGEST_UNVERIFIED
    end
    local status_item = digest_item:add(f.digest_status, status):set_generated()
    digest_item:append_text(" [" .. digest_status_names[status] .. "]")
    if status == DIGEST_BAD then
        status_item:add_proto_expert_info(e.bad_digest,
            "Digest does not verify with the password of the VEXO preferences")
    elseif status == DIGEST_ABSENT and (opcode == 3 or opcode == 5) then
        status_item:add_proto_expert_info(e.no_digest,
            "Request without a digest: a router that has a password refuses it")
    end

    if opcode_names[opcode] == nil then
        root:add_proto_expert_info(e.ignored, "Unknown opcode " .. opcode .. ": receivers take it as a response")
    end

    -- Tie responses to their requests.
    local request = nil
    if is_request(opcode) then
        if not pinfo.visited then
            requests[pinfo.src_port .. ":" .. sequence] =
                { frame = pinfo.number, opcode = opcode, attributes = attributes }
        end
        if response_of_frame[pinfo.number] then
            root:add(f.response_in, response_of_frame[pinfo.number]):set_generated()
        end
    else
        if pinfo.src_port ~= PORT then
            root:add_proto_expert_info(e.ignored,
                "Response from UDP port " .. pinfo.src_port .. ": requesters take responses only from port " .. PORT)
        end
        if not pinfo.visited then
            local candidate = requests[pinfo.dst_port .. ":" .. sequence]
            if candidate and candidate.frame < pinfo.number then
                request_of_frame[pinfo.number] = candidate
                response_of_frame[candidate.frame] = response_of_frame[candidate.frame] or pinfo.number
            end
        end
        request = request_of_frame[pinfo.number]
        if request then
            root:add(f.request_in, request.frame):set_generated()
        end
        if result ~= 0 then
            root:add_proto_expert_info(e.refused,
                (result_names[result] or "refused") .. " (result code " .. result .. ")")
        end
    end

    local info = conversation_text(opcode, result, attributes, request)
    if #problems > 0 then
        info = info .. " [Malformed: " .. table.concat(problems, "; ") .. "]"
    end
    pinfo.cols.info = info
    root:append_text(", " .. (opcode_names[opcode] or ("opcode " .. opcode)) .. ", seq " .. sequence)
    return size
end

DissectorTable.get("udp.port"):add(PORT, vexo)

-- A datagram that neither comes from nor goes to the device port (a response from the wrong
-- port) is still recognised by its magic.
vexo:register_heuristic("udp", function(tvb, pinfo, tree)
    if tvb:len() < HEADER_SIZE or tvb:raw(0, 4) ~= MAGIC then
        return false
    end
    vexo.dissector(tvb, pinfo, tree)
    return true
end)
