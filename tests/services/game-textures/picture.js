// A small RGBA canvas for pixel art. A colour is 0xRRGGBB; a paint is a colour, null (leave the pixel alone) or a
// function of the pixel's place that gives either.
import sharp from 'sharp';

/** A repeatable value from 0 to 1 for a place. */
export function noise(x, y, seed = 0) {
  let hash = Math.imul(x + 131, 0x27d4eb2d) ^ Math.imul(y + 977, 0x165667b1) ^ Math.imul(seed + 1, 0x9e3779b1);
  hash = Math.imul(hash ^ (hash >>> 15), 0x85ebca6b);
  hash = Math.imul(hash ^ (hash >>> 13), 0xc2b2ae35);
  return ((hash ^ (hash >>> 16)) >>> 0) / 2 ** 32;
}

const channels = (colour) => [colour >> 16, (colour >> 8) & 255, colour & 255];

export function shade(colour, factor) {
  return channels(colour).reduce((sum, value) => sum * 256 + Math.min(255, Math.round(value * factor)), 0);
}

/** Paints a colour in four tones that gather in small patches. */
export function grain(colour, strength = 0.1) {
  return (x, y) => {
    const value = (noise(x, y, colour) + noise(x >> 1, y >> 1, colour + 1)) / 2;
    return shade(colour, 1 + (Math.floor(value * 4) - 1.5) * strength);
  };
}

export class Picture {
  constructor(width = 16, height = width) {
    this.width = width;
    this.height = height;
    this.data = Buffer.alloc(width * height * 4);
  }

  #offset(x, y) {
    return x < 0 || y < 0 || x >= this.width || y >= this.height ? -1 : (y * this.width + x) * 4;
  }

  colourAt(x, y) {
    const offset = this.#offset(x, y);
    return offset >= 0 && this.data[offset + 3] > 0 ? this.data.readUIntBE(offset, 3) : null;
  }

  dot(x, y, paint) {
    const colour = typeof paint === 'function' ? paint(x, y) : paint;
    const offset = this.#offset(x, y);
    if (colour !== null && offset >= 0) this.data.set([...channels(colour), 255], offset);
    return this;
  }

  rect(left, top, width, height, paint) {
    for (let y = top; y < top + height; y++) {
      for (let x = left; x < left + width; x++) this.dot(x, y, paint);
    }
    return this;
  }

  fill(paint) {
    return this.rect(0, 0, this.width, this.height, paint);
  }

  frame(left, top, width, height, paint) {
    this.rect(left, top, width, 1, paint).rect(left, top + height - 1, width, 1, paint);
    return this.rect(left, top, 1, height, paint).rect(left + width - 1, top, 1, height, paint);
  }

  line(fromX, fromY, toX, toY, paint) {
    const steps = Math.max(Math.abs(toX - fromX), Math.abs(toY - fromY), 1);
    for (let step = 0; step <= steps; step++) {
      const part = step / steps;
      this.dot(Math.round(fromX + (toX - fromX) * part), Math.round(fromY + (toY - fromY) * part), paint);
    }
    return this;
  }

  /** A ball lit from the upper left. */
  ball(centreX, centreY, radius, colour) {
    return this.fill((x, y) => {
      if (Math.hypot(x - centreX, y - centreY) > radius) return null;
      const fromLight = Math.hypot(x - centreX + radius / 3, y - centreY + radius / 3) / radius;
      return shade(colour, 1.25 - Math.floor(fromLight * 3) * 0.16);
    });
  }

  /** Draws rows of letters, each letter a paint of the palette; any other character is skipped. */
  stamp(left, top, rows, palette) {
    rows.forEach((row, y) => {
      for (let x = 0; x < row.length; x++) this.dot(left + x, top + y, palette[row[x]] ?? null);
    });
    return this;
  }

  /** Surrounds what is drawn with a darker edge. */
  outlined() {
    return new Picture(this.width, this.height).fill((x, y) => {
      const beside =
        this.colourAt(x - 1, y) ?? this.colourAt(x + 1, y) ?? this.colourAt(x, y - 1) ?? this.colourAt(x, y + 1);
      return this.colourAt(x, y) ?? (beside === null ? null : shade(beside, 0.38));
    });
  }

  png() {
    const raw = { width: this.width, height: this.height, channels: 4 };
    return sharp(this.data, { raw }).png().toBuffer();
  }
}
