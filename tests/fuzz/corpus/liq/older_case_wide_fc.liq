{
 "app": "Liquefaction",
 "version": 1,
 "cases": [
  {
   "title": "旧",
   "M": 7.5,
   "gwl": 1.0,
   "Fc": 10,
   "layers": [
    {
     "z": 1.3,
     "N": 3,
     "g": 17.5
    },
    {
     "z": 2.3,
     "N": 4,
     "g": 17.5
    }
   ]
  }
 ]
}