#!/usr/bin/env bash
# Debian's makensis, making a 64-bit (PE32+) Unicode installer. Its default target, x86, makes a
# 32-bit installer, which under a 64-bit-only Wine installs nothing and yet exits 0.
exec makensis "-XTarget amd64-unicode" "$@"
