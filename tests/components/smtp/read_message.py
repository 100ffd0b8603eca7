"""Independent reader for the messages the SMTP component writes.

Parses one message file with Python's email package and prints a JSON summary
that the C++ tests compare with what they put in.
"""
import base64
import binascii
import codecs
import email
import email.policy
import json
import sys


def _user_defined():
    decoding = ''.join(chr(b) if b < 0x80 else chr(0xF780 + b - 0x80) for b in range(256))
    return codecs.charmap_build(decoding), decoding


def _search(name):
    # Labels that the mail world uses but Python's codec registry lacks.
    key = name.lower().replace('_', '-')
    aliases = {'iso-8859-8-i': 'iso8859_8', 'iso-ir-149': 'cp949', 'windows-874': 'cp874'}
    if key in aliases:
        return codecs.lookup(aliases[key])
    if key == 'x-user-defined':
        enc_table, dec_table = _user_defined()
        return codecs.CodecInfo(
            name='x-user-defined',
            encode=lambda s, errors='strict': codecs.charmap_encode(s, errors, enc_table),
            decode=lambda b, errors='strict': codecs.charmap_decode(b, errors, dec_table))
    return None


codecs.register(_search)


def uudecode(text):
    out = bytearray()
    lines = text.replace('\r\n', '\n').split('\n')
    inside = False
    for line in lines:
        if line.startswith('begin '):
            inside = True
            continue
        if not inside:
            continue
        if line == 'end':
            break
        if not line or line == '`':
            continue
        out += binascii.a2b_uu(line)
    return bytes(out)


def uublocks(text):
    """Every uuencoded block of the text: its name and its bytes (base64), read
    strictly by binascii; a line it refuses becomes the block's error."""
    blocks = []
    block = None
    for line in text.replace('\r\n', '\n').split('\n'):
        if block is None:
            if line.startswith('begin 644 '):
                block = {'name': line[len('begin 644 '):], 'bytes': bytearray(), 'error': ''}
            continue
        if line == 'end':
            block['base64'] = base64.b64encode(bytes(block.pop('bytes'))).decode('ascii')
            blocks.append(block)
            block = None
            continue
        if block['error'] or line == '`':
            continue
        try:
            block['bytes'] += binascii.a2b_uu(line)
        except binascii.Error as error:
            block['error'] = '%s in %r' % (error, line)
    if block is not None:
        blocks.append({'name': block['name'], 'base64': '', 'error': 'no end line'})
    return blocks


def leaf(part):
    info = {
        'type': part.get_content_type(),
        'charset': part.get_content_charset() or '',
        'cte': (part.get('Content-Transfer-Encoding') or '').lower(),
        'filename': part.get_filename() or '',
        'cid': (part.get('Content-ID') or '').strip('<>'),
        'disposition': part.get_content_disposition() or '',
        'defects': [type(d).__name__ for d in part.defects],
    }
    raw = part.get_payload(decode=True) or b''
    info['base64'] = base64.b64encode(raw).decode('ascii')
    if part.get_content_maintype() == 'text':
        try:
            info['text'] = part.get_content()
        except Exception as error:  # noqa: BLE001 - reported to the test
            info['text'] = ''
            info['defects'].append('decode: %s' % error)
        if 'begin 644 ' in info['text']:
            info['uudecoded'] = base64.b64encode(uudecode(info['text'])).decode('ascii')
            info['uublocks'] = uublocks(info['text'])
    return info


def main():
    with open(sys.argv[1], 'rb') as f:
        raw = f.read()
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    lines = raw.split(b'\r\n')
    summary = {
        'defects': [type(d).__name__ for d in msg.defects],
        'headers': [[k, str(v)] for k, v in msg.items()],
        'subject': str(msg['Subject']) if msg['Subject'] is not None else None,
        'type': msg.get_content_type(),
        'boundaries': [],
        'parts': [],
        'bare_lf': b'\n' in raw.replace(b'\r\n', b''),
        'longest_line': max(len(l) for l in lines),
    }
    for part in msg.walk():
        if part.is_multipart():
            summary['boundaries'].append(part.get_boundary() or '')
            summary['defects'] += [type(d).__name__ for d in part.defects]
        else:
            summary['parts'].append(leaf(part))
    print(json.dumps(summary))


if __name__ == '__main__':
    main()
