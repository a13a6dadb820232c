#!/usr/bin/env python3
# Writes the particle fixtures beside itself: textures drawn by ImageMagick under textures/, and
# descriptions written with plistlib: gravity.plist and radius.plist name textures/spark.png;
# inline.plist and inline-b.plist carry their image as "textureImageData" (base64 of gzip of a PNG)
# and name no texture file. Each inline image is checked with `base64 -d | gunzip | pngcheck`.
# Needs ImageMagick's convert and pngcheck.
import base64
import gzip
import os
import plistlib
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTURES = os.path.join(HERE, "textures")
GL_ONE, GL_ONE_MINUS_SRC_ALPHA = 1, 771


def convert(args, out):
    subprocess.run(["convert", *args, "-strip", "-define", "png:exclude-chunks=date,time", out], check=True)


def draw_textures():
    os.makedirs(TEXTURES, exist_ok=True)
    # A soft round spark, white fading to transparent (RGBA).
    convert(["-size", "16x16", "radial-gradient:white-none"], "PNG32:" + os.path.join(TEXTURES, "spark.png"))
    # Opaque white (RGBA) and opaque grey without alpha (RGB).
    convert(["-size", "8x8", "xc:white"], "PNG32:" + os.path.join(TEXTURES, "white.png"))
    convert(["-size", "8x8", "xc:gray50"], "PNG24:" + os.path.join(TEXTURES, "flat.png"))


def png_bytes(args):
    return subprocess.run(["convert", *args, "-strip", "-define", "png:exclude-chunks=date,time", "PNG32:-"],
                          check=True, capture_output=True).stdout


def inline_image(args):
    text = base64.b64encode(gzip.compress(png_bytes(args), mtime=0)).decode("ascii")
    check = subprocess.run("base64 -d | gunzip | pngcheck -q", shell=True, input=text.encode("ascii"),
                           capture_output=True)
    if check.returncode != 0:
        raise SystemExit("inline image fails pngcheck: " + check.stdout.decode() + check.stderr.decode())
    return text


def common(**settings):
    d = {
        "maxParticles": 40,
        "duration": -1.0,
        "particleLifespan": 2.0,
        "particleLifespanVariance": 0.5,
        "angle": 90.0,
        "angleVariance": 20.0,
        "blendFuncSource": GL_ONE,
        "blendFuncDestination": GL_ONE_MINUS_SRC_ALPHA,
        "startColorRed": 1.0, "startColorGreen": 0.8, "startColorBlue": 0.2, "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.2, "startColorVarianceBlue": 0.2,
        "startColorVarianceAlpha": 0.0,
        "finishColorRed": 0.8, "finishColorGreen": 0.1, "finishColorBlue": 0.0, "finishColorAlpha": 0.0,
        "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
        "finishColorVarianceAlpha": 0.0,
        "startParticleSize": 12.0, "startParticleSizeVariance": 4.0,
        "finishParticleSize": 4.0, "finishParticleSizeVariance": 0.0,
        "sourcePositionx": 64.0, "sourcePositiony": 16.0,
        "sourcePositionVariancex": 8.0, "sourcePositionVariancey": 0.0,
        "rotationStart": 0.0, "rotationStartVariance": 45.0, "rotationEnd": 90.0, "rotationEndVariance": 0.0,
    }
    d.update(settings)
    return d


def write(name, description):
    with open(os.path.join(HERE, name), "wb") as f:
        plistlib.dump(description, f, sort_keys=True)


def main():
    draw_textures()
    write("gravity.plist", common(
        emitterType=0, textureFileName="textures/spark.png",
        gravityx=0.0, gravityy=-40.0, speed=60.0, speedVariance=10.0,
        radialAcceleration=0.0, radialAccelVariance=0.0,
        tangentialAcceleration=10.0, tangentialAccelVariance=5.0, rotationIsDir=False))
    write("radius.plist", common(
        emitterType=1, configName="radius", textureFileName="textures/spark.png",
        maxRadius=12.7, maxRadiusVariance=0.0, minRadius=40.0, minRadiusVariance=0.0,
        rotatePerSecond=90.0, rotatePerSecondVariance=0.0))
    write("inline.plist", common(
        emitterType=0, gravityx=0.0, gravityy=0.0, speed=20.0,
        textureImageData=inline_image(["-size", "16x8", "xc:white"])))
    write("inline-b.plist", common(
        emitterType=0, gravityx=0.0, gravityy=0.0, speed=20.0,
        textureImageData=inline_image(["-size", "4x4", "xc:red"])))


if __name__ == "__main__":
    main()
