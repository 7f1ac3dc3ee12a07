// The bench/Tweens scenario with tween.js, run by hand (not in CI):
//   npm install @tweenjs/tween.js && node bench/tweenjs.mjs
// N tweens of a float field on contiguous targets, 0 -> 1 over 30000 ms with quadratic out,
// 20 warm-up frames, then 200 updates 16 ms apart; prints ns per tween update.
import { Easing, Group, Tween } from '@tweenjs/tween.js';

function run(n) {
  const targets = Array.from({ length: n }, () => ({ value: 0 }));
  const group = new Group();
  for (const t of targets) new Tween(t, group).to({ value: 1 }, 30000).easing(Easing.Quadratic.Out).start(0);
  let now = 0;
  for (let i = 0; i < 20; ++i) group.update((now += 16));
  const start = process.hrtime.bigint();
  for (let i = 0; i < 200; ++i) group.update((now += 16));
  const ns = Number(process.hrtime.bigint() - start);
  console.log(`tween.js ${n}: ${(ns / (n * 200)).toFixed(1)} ns per tween update`);
}

for (const n of [100000, 1000000]) run(n);
