// placeholder until the layer has its first source
