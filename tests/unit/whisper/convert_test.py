#!/usr/bin/python3
"""tools/whisper-convert on a small made-up checkpoint in the Hugging Face layout: every tensor
lands under the engine's name with its values, in the published storage types; the tokens are
the byte-level vocabulary's bytes; the real vesk loads and runs the result; a broken checkpoint
is refused with a clear message and leaves no file behind.

  convert_test.py VESK SIGNAL_WAV
"""
import json
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
CONVERT = os.path.join(ROOT, "tools", "whisper-convert", "convert.py")
WIDTH, HEADS, LAYERS, VOCAB, MELS = 128, 2, 2, 51865, 80  # heads of 64 values, as the engine needs
# Short windows and a short text context keep the engine's run of random weights quick.
AUDIO_CTX, TEXT_CTX = 64, 64
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def byte_chars():
    """The bytes in byte-level BPE's id order, and the character that stands for each."""
    order = list(range(ord("!"), ord("~") + 1)) + list(range(0xA1, 0xAD)) + list(range(0xAE, 0x100))
    chars, extra = order[:], 0
    for b in range(256):
        if b not in order:
            order.append(b)
            chars.append(256 + extra)
            extra += 1
    return order, {b: chr(c) for b, c in zip(order, chars)}


def hf_tensors(rng):
    t = {}

    def linear(name, n_in, n_out, bias=True):
        t[name + ".weight"] = rng.normal(0, 1 / np.sqrt(n_in), (n_out, n_in))
        if bias:
            t[name + ".bias"] = rng.normal(0, 0.05, n_out)

    def norm(name):
        t[name + ".weight"] = 1 + rng.normal(0, 0.1, WIDTH)
        t[name + ".bias"] = rng.normal(0, 0.05, WIDTH)

    t["model.encoder.conv1.weight"] = rng.normal(0, 0.1, (WIDTH, MELS, 3))
    t["model.encoder.conv1.bias"] = rng.normal(0, 0.05, WIDTH)
    t["model.encoder.conv2.weight"] = rng.normal(0, 0.1, (WIDTH, WIDTH, 3))
    t["model.encoder.conv2.bias"] = rng.normal(0, 0.05, WIDTH)
    t["model.encoder.embed_positions.weight"] = rng.normal(0, 0.5, (AUDIO_CTX, WIDTH))
    t["model.decoder.embed_positions.weight"] = rng.normal(0, 0.5, (TEXT_CTX, WIDTH))
    t["model.decoder.embed_tokens.weight"] = rng.normal(0, 0.5, (VOCAB, WIDTH))
    t["proj_out.weight"] = t["model.decoder.embed_tokens.weight"]
    norm("model.encoder.layer_norm")
    norm("model.decoder.layer_norm")
    for side in ("encoder", "decoder"):
        for i in range(LAYERS):
            p = "model.%s.layers.%d." % (side, i)
            attentions = ["self_attn"] + (["encoder_attn"] if side == "decoder" else [])
            for a in attentions:
                linear(p + a + ".q_proj", WIDTH, WIDTH)
                linear(p + a + ".k_proj", WIDTH, WIDTH, bias=False)
                linear(p + a + ".v_proj", WIDTH, WIDTH)
                linear(p + a + ".out_proj", WIDTH, WIDTH)
                norm(p + a + "_layer_norm")
            linear(p + "fc1", WIDTH, 4 * WIDTH)
            linear(p + "fc2", 4 * WIDTH, WIDTH)
            norm(p + "final_layer_norm")
    return {k: v.astype(np.float32) for k, v in t.items()}


def write_safetensors(path, tensors):
    header, blobs, offset = {"__metadata__": {"format": "pt"}}, [], 0
    for name, data in tensors.items():
        raw = data.astype("<f4").tobytes()
        header[name] = {"dtype": "F32", "shape": list(data.shape), "data_offsets": [offset, offset + len(raw)]}
        blobs.append(raw)
        offset += len(raw)
    encoded = json.dumps(header).encode()
    with open(path, "wb") as f:
        f.write(struct.pack("<Q", len(encoded)) + encoded + b"".join(blobs))


def write_checkpoint(folder, tensors):
    os.makedirs(folder, exist_ok=True)
    write_safetensors(os.path.join(folder, "model.safetensors"), tensors)
    config = {"vocab_size": VOCAB, "max_source_positions": AUDIO_CTX, "d_model": WIDTH,
              "encoder_attention_heads": HEADS, "encoder_layers": LAYERS, "max_target_positions": TEXT_CTX,
              "decoder_attention_heads": HEADS, "decoder_layers": LAYERS, "num_mel_bins": MELS}
    with open(os.path.join(folder, "config.json"), "w") as f:
        json.dump(config, f)
    rng = np.random.default_rng(5)
    with open(os.path.join(folder, "preprocessor_config.json"), "w") as f:
        json.dump({"mel_filters": rng.uniform(0, 0.02, (MELS, 201)).tolist()}, f)
    order, chars = byte_chars()
    vocab = {chars[b]: i for i, b in enumerate(order)}  # ids 0..255: the single bytes
    words = {}
    for i in range(256, 50257):
        text = ("\u0120" if i % 2 else "") + "w%d" % i  # \u0120 is the byte-level space
        words[text] = i
    vocab.update(words)
    vocab["<|endoftext|>"] = 50257
    with open(os.path.join(folder, "vocab.json"), "w", encoding="utf-8") as f:
        json.dump(vocab, f)
    with open(os.path.join(folder, "added_tokens.json"), "w") as f:
        json.dump({"<|endoftext|>": 50257, "<|startoftranscript|>": 50258}, f)
    return vocab


def read_ggml(path):
    with open(path, "rb") as f:
        data = f.read()
    at = 0

    def take(fmt):
        nonlocal at
        values = struct.unpack_from(fmt, data, at)
        at += struct.calcsize(fmt)
        return values

    (magic,) = take("<I")
    header = take("<11i")
    n_mel, n_fft = take("<ii")
    filters = np.frombuffer(data, "<f4", n_mel * n_fft, at).reshape(n_mel, n_fft)
    at += n_mel * n_fft * 4
    (count,) = take("<i")
    tokens = []
    for _ in range(count):
        (n,) = take("<I")
        tokens.append(data[at:at + n])
        at += n
    tensors = {}
    while at < len(data):
        n_dims, name_length, kind = take("<iii")
        ne = take("<%di" % n_dims)
        name = data[at:at + name_length].decode()
        at += name_length
        dtype = "<f4" if kind == 0 else "<f2"
        count = int(np.prod(ne))
        tensors[name] = (kind, np.frombuffer(data, dtype, count, at).reshape(tuple(reversed(ne))))
        at += count * np.dtype(dtype).itemsize
    return magic, header, filters, tokens, tensors


def main():
    vesk, signal = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        checkpoint = os.path.join(work, "checkpoint")
        tensors = hf_tensors(np.random.default_rng(1))
        write_checkpoint(checkpoint, tensors)
        out = os.path.join(work, "model.bin")
        run = subprocess.run([sys.executable, CONVERT, checkpoint, out], capture_output=True, text=True)
        check(run.returncode == 0, "the conversion failed: " + run.stderr)
        if run.returncode != 0:
            return report()

        magic, header, filters, tokens, converted = read_ggml(out)
        check(magic == 0x67676D6C, "magic")
        check(list(header) == [VOCAB, AUDIO_CTX, WIDTH, HEADS, LAYERS, TEXT_CTX, WIDTH, HEADS, LAYERS, MELS, 1], "header %s" % (header,))
        check(filters.shape == (MELS, 201), "filters shape")
        check(len(tokens) == 50257, "%d tokens listed, expected the 50257 before <|endoftext|>" % len(tokens))
        check(tokens[0] == b"!" and tokens[220] == b"\x20" and tokens[257] == b" w257" and tokens[256] == b"w256",
              "token bytes: %r %r %r %r" % (tokens[0], tokens[220], tokens[256], tokens[257]))
        expected = {
            "model.encoder.conv1.bias": "encoder.conv1.bias",
            "model.encoder.embed_positions.weight": "encoder.positional_embedding",
            "model.encoder.layers.1.self_attn.k_proj.weight": "encoder.blocks.1.attn.key.weight",
            "model.encoder.layers.0.final_layer_norm.bias": "encoder.blocks.0.mlp_ln.bias",
            "model.decoder.layers.1.encoder_attn.v_proj.weight": "decoder.blocks.1.cross_attn.value.weight",
            "model.decoder.layers.0.encoder_attn_layer_norm.weight": "decoder.blocks.0.cross_attn_ln.weight",
            "model.decoder.layers.1.fc2.weight": "decoder.blocks.1.mlp.2.weight",
            "model.decoder.embed_tokens.weight": "decoder.token_embedding.weight",
            "model.decoder.layer_norm.bias": "decoder.ln.bias",
        }
        check(len(converted) == len(tensors) - 1, "%d tensors written, expected all but proj_out" % len(converted))
        for hf, name in expected.items():
            if name not in converted:
                check(False, "%s is missing" % name)
                continue
            kind, values = converted[name]
            source = tensors[hf]
            if name.endswith("conv1.bias"):
                check(values.shape == (WIDTH, 1), "conv bias stored as [n, 1]")
                source = source.reshape(-1, 1)
            kept_f32 = source.ndim < 2 or "positional" in name or "conv1.bias" in name
            check(kind == (0 if kept_f32 else 1), "%s stored as type %d" % (name, kind))
            check(np.array_equal(values.astype(np.float32), source.astype("<f2" if kind else "<f4").astype(np.float32)),
                  "%s does not hold %s's values" % (name, hf))

        # The real program loads the file as an installed model and runs it.
        data_home = os.path.join(work, "data")
        folder = os.path.join(data_home, "Vesk", "models", "ggerganov", "whisper.cpp", "ggml-converted")
        os.makedirs(folder)
        os.rename(out, os.path.join(folder, "ggml-converted.bin"))
        open(os.path.join(folder, "model.json"), "w").write("{}\n")
        env = dict(os.environ, XDG_DATA_HOME=data_home, XDG_CONFIG_HOME=os.path.join(work, "config"),
                   HOME=work, QT_QPA_PLATFORM="offscreen")
        # A second of the test signal: random weights decode a longer one at length.
        short = os.path.join(work, "short.wav")
        subprocess.run(["sox", signal, short, "trim", "0.6", "1.2"], check=True)
        ran = subprocess.run([vesk, "--transcribe", short, "--engine", "whisper", "--model", "ggml-converted", "en"],
                             capture_output=True, text=True, env=env, timeout=120)
        check(ran.returncode == 0 and "whisper/ggml-converted\tlang en\t" in ran.stdout,
              "vesk did not run the converted model (%d): %s %s" % (ran.returncode, ran.stdout, ran.stderr))

        # A cut download: refused, and neither the output nor its temporary is left.
        weights = os.path.join(checkpoint, "model.safetensors")
        with open(weights, "r+b") as f:
            f.truncate(os.path.getsize(weights) // 2)
        cut = os.path.join(work, "cut.bin")
        run = subprocess.run([sys.executable, CONVERT, checkpoint, cut], capture_output=True, text=True)
        check(run.returncode == 1, "a cut checkpoint was converted")
        check(run.stderr.startswith("whisper-convert: ") and "model.safetensors" in run.stderr, "message: " + run.stderr)
        check(not os.path.exists(cut) and not os.path.exists(cut + ".part"), "a cut checkpoint left a file")
    return report()


def report():
    for f in failures:
        print("FAILED: " + f)
    print("ok" if not failures else "%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
