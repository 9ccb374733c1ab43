// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { getMachineId, makeUuidV4 } from './machineId';

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('machine id', () => {
  beforeEach(() => localStorage.clear());

  it.each([
    [0x00, '00000000-0000-4000-8000-000000000000'],
    [0xff, 'ffffffff-ffff-4fff-bfff-ffffffffffff'],
  ])('sets the version and variant bits over bytes of %i', (byte, expected) => {
    expect(makeUuidV4((bytes) => bytes.fill(byte))).toBe(expected);
  });

  it('is made once, stored and then kept', () => {
    const first = getMachineId();
    expect(first).toMatch(UUID_V4);
    expect(localStorage.getItem('machine_id')).toBe(first);
    expect(getMachineId()).toBe(first);
    localStorage.setItem('machine_id', 'kept-from-before');
    expect(getMachineId()).toBe('kept-from-before');
  });
});
